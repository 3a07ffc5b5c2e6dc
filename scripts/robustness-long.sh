#!/usr/bin/env bash
# The long run of the damaged-input tests: every reader gets a million damaged inputs (or the count
# given as the first argument) under the address and undefined-behaviour sanitizers, each input
# limited to ARBORVANE_MUTATION_SECONDS (120 unless set); ARBORVANE_MUTATION_FROM names the first
# input (0 unless set), so that a run stopped early can be taken up where it ended. Each reader's
# inputs are split into ARBORVANE_MUTATION_SHARDS ranges (as many as jobs unless set), and the
# ranges of all readers run side by side, one per core or ARBORVANE_MUTATION_JOBS at a time;
# ARBORVANE_MUTATION_READER runs one reader alone. Prints, per reader, the inputs tried, refused
# and loaded, the time the run took, and any failure with the command that repeats it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
count="${1:-1000000}"
from="${ARBORVANE_MUTATION_FROM:-0}"
# Asked before OMP_NUM_THREADS is set below: nproc answers that variable when it is set.
jobs="${ARBORVANE_MUTATION_JOBS:-$(nproc)}"
shards="${ARBORVANE_MUTATION_SHARDS:-$jobs}"
# At -O1: the same checks in about half the time of the debug build. ARBORVANE_MUTATION_PROGRAM
# names a test program built already (the debug build's, say) instead.
program="${ARBORVANE_MUTATION_PROGRAM:-}"
if [ -z "$program" ]; then
    ARBORVANE_SANITIZE=1 ARBORVANE_SANITIZE_O1=1 ARBORVANE_TARGETS=robustness_tests bash "$root/scripts/build.sh"
    program="$root/build/asan-o1/bin/robustness_tests"
fi
# A loaded tree is computed too, which under the sanitizers can take most of a minute: the limit
# catches a reader that hangs, not a slow one.
export ARBORVANE_MUTATION_SECONDS="${ARBORVANE_MUTATION_SECONDS:-120}"
export ASAN_OPTIONS="max_allocation_size_mb=1024:allocator_may_return_null=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp ${LSAN_OPTIONS:-}"
# The undefined-behaviour runtime ends the process without the address sanitizer's report hook:
# aborting lets the crash report name the input.
export UBSAN_OPTIONS="abort_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive
logs="$(mktemp -d)"
# What the logs hold when an input failed; a range can also fail a test's own totals when
# ARBORVANE_MUTATION_READER leaves its other readers out, which is not an input's fault.
failures="Failed on \|crashed on \|stopped the reader on \|took longer than \|An allocation of \|runtime error: \|ERROR: "
start=$SECONDS
echo "Logs of the ranges in $logs"
# One line per damaged-input test and range: the test, the range's first input and its length. The
# kept faults of other suites take no inputs: the test command runs them. Every test's first range
# comes before any test's second, so that a run stopped early has tried every reader alike.
"$program" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / && suite ~ /Mutation/ {print suite $1}' |
    awk -v count="$count" -v from="$from" -v shards="$shards" '{
        size = int((count + shards - 1) / shards)
        for (first = from; first < from + count; first += size)
            print $1, first, (from + count - first < size ? from + count - first : size)
    }' |
    sort -s -n -k 2,2 |
    xargs -P "$jobs" -L 1 sh -c 'log="$1/$3.$4.log"
        ARBORVANE_MUTATION_FIRST="$4" ARBORVANE_MUTATIONS="$5" "$0" --gtest_filter="$3" > "$log" 2>&1 ||
            ! grep -q "$2" "$log" || echo "FAILED: $3 from input $4 (log: $log)"' "$program" "$logs" "$failures"
# The ranges' totals added up per reader.
grep -h "inputs tried, " "$logs"/*.log | awk -F': ' '{
        split($2, n, /[^0-9]+/); tried[$1] += n[1]; refused[$1] += n[2]; loaded[$1] += n[3]
    } END { for (r in tried) printf "%s: %d inputs tried, %d refused, %d loaded\n", r, tried[r], refused[r], loaded[r] }' |
    sort
grep -h "$failures" "$logs"/*.log || true
echo "$((SECONDS - start)) s for $count inputs a reader from input $from on $jobs jobs"
