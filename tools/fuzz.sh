#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time on a copy of
# its seed corpus. Fails on the first crash, leak, timeout or sanitizer report.
#   tools/fuzz.sh [SECONDS]          (default 60 per target)
# Environment: RSDP_FUZZ_BUILD_DIR (default build-fuzz), RSDP_FUZZ_TARGETS
# (default: all five), RSDP_FUZZ_JOBS (parallel build jobs, default nproc).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${RSDP_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-60}
targets=${RSDP_FUZZ_TARGETS:-"fuzz_catalogue fuzz_config fuzz_modfile fuzz_mifile fuzz_initfiles"}
jobs=${RSDP_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DRSDP_FUZZ=ON -DRSDP_SANITIZE=ON -DRSDP_BENCH=OFF >/dev/null
# Only the fuzzers and what they link.
# shellcheck disable=SC2086
cmake --build "$build" -j"$jobs" --target $targets

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/tools/lsan.supp:print_suppressions=0
asan=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0

# Leak checks. libFuzzer checks for leaks after every input that allocated more
# than it freed. The engine fuzzers keep that. The Qt ones differ:
# - fuzz_catalogue: Qt's JSON parser leaks on repeated keys (see lsan.supp);
#   matching that suppression needs whole allocation stacks, which the fast
#   unwinder cannot walk through Qt's frames.
# - fuzz_config: every dialog grows Qt's font and style caches a little, so
#   nearly every input would trigger a full heap scan; leaks are checked once,
#   when the run ends, over everything that all inputs left behind.
options_for() {
    case $1 in
    fuzz_catalogue) echo "ASAN_OPTIONS=$asan:fast_unwind_on_malloc=0" ;;
    fuzz_config)    echo "ASAN_OPTIONS=$asan -detect_leaks=0" ;;
    *)              echo "ASAN_OPTIONS=$asan" ;;
    esac
}

status=0
for t in $targets; do
    name=${t#fuzz_}
    seeds=$here/tests/fuzz/corpus/$name
    work=$build/fuzz/corpus-$name
    artifacts=$build/fuzz/artifacts-$name/
    mkdir -p "$work" "$artifacts"
    echo "== $t: ${seconds}s"
    read -r env flags <<<"$(options_for "$t")"
    # shellcheck disable=SC2086
    if ! env "$env" "$build/fuzz/$t" "$work" "$seeds" $flags \
            -dict="$here/tests/fuzz/$name.dict" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=8192 \
            -artifact_prefix="$artifacts" -print_final_stats=1 \
            >"$build/fuzz/$t.log" 2>&1; then
        status=1
        echo "$t FAILED; its log ($build/fuzz/$t.log) ends:"
        tail -n 60 "$build/fuzz/$t.log"
        ls -l "$artifacts"
    else
        grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build/fuzz/$t.log" \
            | sed "s/^/   /"
    fi
done
exit $status
