#!/usr/bin/env bash
# Renders the datasheet of a typical instance (1024 x 8 written, 256 x 32 read,
# pipeline, an initialization file) in headless Chromium at 1024 pixels wide.
#   bash tools/datasheet-screenshot.sh [BUILD_DIR]       (default: build)
# Writes docs/datasheet.png. Needs chromium.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{ echo '#format=hex'; for i in $(seq 0 1023); do printf '%02x\n' $(( (i * 37 + 11) & 255 )); done; } \
    > "$work/boot.mi"
XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen "$build/bin/ipgen" create --dir "$work" \
    --device MX40-CS256-C6 --name ram_1k --set DEPTH_A=1024 --set WIDTH_A=8 \
    --set DEPTH_B=256 --set WIDTH_B=32 --set READ=1 --set MEM_FILE=boot.mi > /dev/null
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
chromium --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" "${sandbox[@]}" \
    --hide-scrollbars --window-size=1024,1890 --screenshot="$root/docs/datasheet.png" \
    "file://$work/ram_1k.html" > /dev/null 2>&1
echo "wrote: $root/docs/datasheet.png"
