#!/usr/bin/env bash
# The main job: what a user sees first.
set -euo pipefail
build=$1
"$build/bin/ipgen" list
