#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer
# (-DRSDP_SANITIZE=ON) and runs the whole test suite there. A sanitizer report
# or a leak fails the test it happens in (the tests' environment comes from
# tests/CMakeLists.txt; leaks inside Qt and system libraries are suppressed by
# tools/lsan.supp).
#   tools/sanitize.sh [ctest arguments...]
# Environment: RSDP_SANITIZE_BUILD_DIR (default build-asan), RSDP_SANITIZE_JOBS
# (default nproc).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${RSDP_SANITIZE_BUILD_DIR:-$here/build-asan}
jobs=${RSDP_SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The benchmarks say nothing under the sanitizers: they are left out.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRSDP_SANITIZE=ON -DRSDP_FUZZ=OFF -DRSDP_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
# Tests labelled "flows" spend their time in third-party synthesis, place-and-route
# and proof tools, not in our code: the plain suite runs them, this one does not.
ctest --test-dir "$build" --output-on-failure -j"$jobs" -LE flows "$@"
