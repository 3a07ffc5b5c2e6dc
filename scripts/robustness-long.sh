#!/usr/bin/env bash
# The long run of the damaged-input tests: every reader gets a million damaged inputs (or the count
# given as the first argument) under the address and undefined-behaviour sanitizers, each input
# limited to ARBORVANE_MUTATION_SECONDS (10 unless set). Readers run side by side, one per core or
# ARBORVANE_MUTATION_JOBS at a time; ARBORVANE_MUTATION_READER runs one reader alone.
# Prints, per reader, the inputs tried, refused and loaded, and any failure with the command that
# repeats it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
count="${1:-1000000}"
# At -O1: the same checks in about half the time of the debug build.
ARBORVANE_SANITIZE=1 ARBORVANE_SANITIZE_O1=1 ARBORVANE_TARGETS=robustness_tests bash "$root/scripts/build.sh"
program="$root/build/asan-o1/bin/robustness_tests"
export ARBORVANE_MUTATIONS="$count"
export ARBORVANE_MUTATION_SECONDS="${ARBORVANE_MUTATION_SECONDS:-10}"
export ASAN_OPTIONS="max_allocation_size_mb=1024:allocator_may_return_null=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp ${LSAN_OPTIONS:-}"
# The undefined-behaviour runtime ends the process without the address sanitizer's report hook:
# aborting lets the crash report name the input.
export UBSAN_OPTIONS="abort_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive
logs="$(mktemp -d)"
"$program" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' |
    xargs -P "${ARBORVANE_MUTATION_JOBS:-$(nproc)}" -I{} sh -c '"$0" --gtest_filter="$1" > "$2/$1.log" 2>&1 || echo "FAILED: $1 (log: $2/$1.log)"' \
        "$program" {} "$logs"
grep -h "inputs tried, \|Failed on \|crashed on \|stopped the reader on \|took longer than \|An allocation of \|runtime error: " "$logs"/*.log
