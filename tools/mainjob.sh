#!/usr/bin/env bash
# The main job: what a user sees first. With a display, the main window of
# ipgen; without one, the bundled typical instance (port A 1024 x 8, port B
# 256 x 32, Pipeline) regenerated in the build directory, and what it made.
#   tools/mainjob.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ipgen=$build/bin/ipgen

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Starting the IP core generator: $ipgen"
    exec "$ipgen"
fi

# The example is copied, so that the source tree stays as it is.
example=$build/example
rm -rf "$example"
mkdir -p "$example"
cp "$here/examples/rsdp_typical/rsdp_typical.ipc" "$example/"

echo "No display: regenerating the example instance $example/rsdp_typical.ipc"
echo "(what the window does when you open it and press OK)."
echo
"$ipgen" regenerate "$example/rsdp_typical.ipc" --force
echo
echo "The generated module's ports ($example/rsdp_typical.v):"
awk '/^module /{on=1} on{print "    " $0} on && /\);/{exit}' "$example/rsdp_typical.v"
echo
echo "Open the window on a desktop with: $ipgen"
