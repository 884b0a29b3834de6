#!/usr/bin/env bash
# Makes docs/help/timing.png, the timing diagram of the user guide, from a
# simulation of real generated modules: ipgen regenerates a bypass and a
# pipeline instance (16 x 8, MX40), Icarus Verilog runs timing_tb.v on them,
# vcd_to_svg.py draws the waves, ImageMagick turns the drawing into a PNG.
#   bash tools/timing/make.sh [BUILD_DIR]        (default: build)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for mode in bypass pipeline; do
    read=0; [ "$mode" = pipeline ] && read=1
    cat > "$work/timing_$mode.ipc" <<IPC
[General]
file=timing_$mode
module=timing_$mode
target_device=MX40-CS256-C6
type=RAM_SDP
version=3.0

[Config]
DEPTH_A=16
DEPTH_B=16
LANG=0
READ=$read
RESET_MODE=true
WIDTH_A=8
WIDTH_B=8
IPC
    "$build/bin/ipgen" regenerate "$work/timing_$mode.ipc" --force > /dev/null
done
(cd "$work" && iverilog -o timing.vvp "$here/timing_tb.v" timing_bypass.v timing_pipeline.v \
    && vvp -n timing.vvp > /dev/null)
python3 "$here/vcd_to_svg.py" "$work/timing.vcd" > "$work/timing.svg"
# Drawn at twice the size and scaled down, for smooth lines and text.
convert -density 192 "$work/timing.svg" -resize 50% -depth 8 -strip "$root/docs/help/timing.png"
echo "wrote: $root/docs/help/timing.png"
