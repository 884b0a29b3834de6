#!/usr/bin/env bash
# Pictures of the main window as a designer works in it, from a real X server:
# a project with a Verilog and a VHDL instance of the same name, the files
# opened from the Project pane, a search in the editor, and the user guide
# with its contents and find bar; once on a 1024 x 600 screen and once at
# QT_SCALE_FACTOR=2 on 1920 x 1080; then a proof running (its tool a stand-in
# that waits) with the progress indicator on 1024 x 600, and the window, the
# configuration dialog and the user guide at QT_SCALE_FACTOR=2 on 1366 x 768.
# Needs xvfb, xdotool and imagemagick.
#   bash tools/window-screenshots.sh [BUILD_DIR]       (default: build)
# Writes docs/xvfb-editor-1024x600.png, docs/xvfb-help-1024x600.png,
# docs/xvfb-window-scale2.png, docs/xvfb-help-scale2.png,
# docs/xvfb-verify-1024x600.png, docs/xvfb-window-1366x768-scale2.png,
# docs/xvfb-dialog-1366x768-scale2.png and docs/xvfb-help-1366x768-scale2.png.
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
unset QT_QPA_PLATFORM

cd "$work"
echo '{"name": "board", "files": []}' > board.ipproj
mkdir -p ip ip2
"$ipgen" create --project board.ipproj --dir ip --device MX40-CS256-C6 --name ram1k \
    --set DEPTH_A=1024 --set WIDTH_A=8 --set DEPTH_B=256 --set WIDTH_B=32 --set READ=1 > /dev/null
"$ipgen" create --project board.ipproj --dir ip2 --device MX40-CS256-C6 --name ram1k \
    --set LANG=1 > /dev/null

# One session: Xvfb of the given size, ipgen on the project, `keys` as
# xdotool key arguments in turn (a word "type:TEXT" types TEXT, "pause" waits),
# then the screen into the file.
session() {
    local size=$1 scale=$2 shot=$3 help=$4
    shift 4
    local display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
    local xvfb=$!
    pids+=($xvfb)
    export DISPLAY=$display XDG_CONFIG_HOME=$work/config-$size-$scale QT_SCALE_FACTOR=$scale
    for _ in $(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
    "$ipgen" --project board.ipproj > "$work/ipgen.log" 2>&1 &
    local app=$!
    pids+=($app)
    local win
    win=$(timeout 30 xdotool search --sync --onlyvisible --name "board - ipgen" | head -1)
    xdotool windowfocus "$win"
    sleep 0.5
    for key in "$@"; do
        case $key in
            type:*) xdotool type "${key#type:}" ;;
            pause) sleep 1 ;;
            *) xdotool key --window "$win" "$key" ;;
        esac
        sleep 0.2
    done
    sleep 1
    import -window root "$root/docs/$shot"
    if [ -n "$help" ]; then
        xdotool key --window "$win" Escape alt+h
        sleep 0.3
        xdotool key Return
        sleep 1.5
        xdotool key ctrl+f
        xdotool type pipeline
        xdotool key Return
        sleep 1
        import -window root "$root/docs/$help"
    fi
    # SIGTERM: the window stops what runs and closes as Quit does.
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}

# Tab to the Project pane; its second row is ip/ram1k.v.
session 1024x600 1 xvfb-editor-1024x600.png xvfb-help-1024x600.png \
    Tab Tab Tab Tab Tab Down Return pause Down Down Down Down Down Return pause \
    Up Up Up Up Up Return pause ctrl+f type:always Return F3
session 1920x1080 2 xvfb-window-scale2.png xvfb-help-scale2.png \
    Tab Tab Tab Tab Tab Down Return pause Down Return pause
# A proof that runs: its yosys waits, so that the indicator has something to
# show. The menu key opens the instance's menu, V is Verify.
mkdir -p "$work/bin"
printf '#!/bin/sh\nsleep 60 &\nwait\n' > "$work/bin/yosys"
chmod +x "$work/bin/yosys"
PATH=$work/bin:$PATH session 1024x600 1 xvfb-verify-1024x600.png "" \
    Tab Tab Tab Tab Tab Down Return pause Up Menu v pause pause pause

session 1366x768 2 xvfb-window-1366x768-scale2.png xvfb-help-1366x768-scale2.png \
    Tab Tab Tab Tab Tab Down Return pause
session 1366x768 2 xvfb-dialog-1366x768-scale2.png "" \
    Tab Tab Tab Tab Tab Return pause pause
echo "wrote docs/xvfb-editor-1024x600.png docs/xvfb-help-1024x600.png" \
     "docs/xvfb-window-scale2.png docs/xvfb-help-scale2.png docs/xvfb-verify-1024x600.png" \
     "docs/xvfb-window-1366x768-scale2.png docs/xvfb-dialog-1366x768-scale2.png" \
     "docs/xvfb-help-1366x768-scale2.png"
