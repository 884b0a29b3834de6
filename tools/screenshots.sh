#!/usr/bin/env bash
# Takes the pictures of the host's states from a real X server: Xvfb at
# 1280 x 720 (a small laptop screen), the real ipgen driven with xdotool, and
# the whole screen taken with ImageMagick's import. Needs xvfb, xdotool and
# imagemagick.
#   bash tools/screenshots.sh [BUILD_DIR]       (default: build)
# Writes docs/xvfb-window.png, docs/xvfb-helpmenu.png, docs/xvfb-guide.png,
# docs/xvfb-dialog.png, docs/xvfb-help.png and docs/xvfb-failure.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
ipgen=$build/bin/ipgen
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
export XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM
for _ in $(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done

# The id of the visible window whose title matches, once it is shown.
window() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -1; }
# The screen, once the window has painted.
shot() { sleep 1; import -window root "$1"; echo "wrote: $1"; }
keys() { xdotool windowfocus --sync "$1"; shift; xdotool key --delay 50 "$@"; }

# The main window.
"$ipgen" > "$work/window.log" 2>&1 &
pids+=($!)
main=$(window 'IP Core Generator - ipgen')
shot "$root/docs/xvfb-window.png"
# The Help menu, and its getting-started guide.
keys "$main" alt+h
shot "$root/docs/xvfb-helpmenu.png"
keys "$main" Down Return
guide=$(window '^Getting Started$')
shot "$root/docs/xvfb-guide.png"
keys "$guide" Escape
kill "${pids[-1]}"

# A new instance with a 64-character module name and the options page in front;
# Enter in the name field leaves the dialog open.
mkdir -p "$work/new"
"$ipgen" create --dir "$work/new" --device MX40-CS256-C6 > "$work/create.log" 2>&1 &
pids+=($!)
dialog=$(window 'Semi-Dual-Port')
keys "$dialog" ctrl+a
xdotool type --delay 5 "rsdp_ram_with_a_module_name_of_sixty_four_characters_for_the_pic"
keys "$dialog" Return ctrl+Tab
shot "$root/docs/xvfb-dialog.png"

# Help: the user guide in the help viewer, over the dialog.
keys "$dialog" F1
viewer=$(window '^Help - ')
shot "$root/docs/xvfb-help.png"
keys "$viewer" Escape
keys "$dialog" Escape
wait "${pids[-1]}" || true

# A failed generation: an instance whose initialization file is wrong; OK,
# overwrite Yes, and the box that lists the generator's messages.
mkdir -p "$work/bad"
printf '#format=hex\n3a\nff\n1g\n1ff\n' > "$work/bad/boot.mi"
cat > "$work/bad/boot_ram.ipc" <<IPC
[General]
file=boot_ram
module=boot_ram
target_device=MX40-CS256-C6
type=RAM_SDP
version=3.0

[Config]
DEPTH_A=1024
DEPTH_B=1024
LANG=0
READ=0
RESET_MODE=true
WIDTH_A=8
WIDTH_B=8
MEM_FILE=boot.mi
DIMENSION_MATCH=65
IPC
"$ipgen" open "$work/bad/boot_ram.ipc" > "$work/open.log" 2>&1 &
pids+=($!)
dialog=$(window 'Semi-Dual-Port')
keys "$dialog" ctrl+Tab ctrl+Return
question=$(window '^Overwrite$')
keys "$question" alt+y
box=$(window '^Warning$')
shot "$root/docs/xvfb-failure.png"
keys "$box" Return
keys "$dialog" Escape
wait "${pids[-1]}" || true
