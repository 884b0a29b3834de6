#!/usr/bin/env bash
# Sets up RSDP on Debian 12: installs what is missing, builds, then runs
#   setup.sh run    the main job
#   setup.sh test   the whole test suite (ctest)
set -euo pipefail

mode=${1:-run}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${RSDP_BUILD_DIR:-$here/build}
jobs=$(nproc 2>/dev/null || echo 2)

packages=(build-essential cmake qtbase5-dev qtbase5-dev-tools
          iverilog ghdl verilator yosys clang libclang-rt-14-dev
          nextpnr-ice40 fpga-icestorm z3 srecord binutils make ninja-build
          libkf5syntaxhighlighting-dev xvfb imagemagick xdotool
          python3-yaml python3-jsonschema chromium)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# ipgen verify runs yosys-smtbmc, which Debian ships in the yosys package.
command -v yosys-smtbmc >/dev/null || echo "warning: yosys-smtbmc is missing; ipgen verify and its tests need it" >&2

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$jobs"

case "$mode" in
run)
    exec "$here/tools/mainjob.sh" "$build"
    ;;
test)
    ctest --test-dir "$build" --output-on-failure -j"$jobs"
    ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
