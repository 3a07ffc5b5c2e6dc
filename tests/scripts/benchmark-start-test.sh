#!/usr/bin/env bash
# A benchmark program measures what the program's users get: it runs with the OpenMP runtime's
# idle workers sleeping and its teams whole, as the program does; a wait policy chosen for it is
# kept, and ARBORVANE_BENCH_OPENMP_DEFAULT keeps the runtime's default. The runtime prints its
# settings as it loads, once in each process the program starts itself as.
# Usage: benchmark-start-test.sh <benchmark program>
set -euo pipefail
bench="$1"
status=0

# The settings of the last process the program started itself as: its last block.
last_settings() {
    env -u OMP_WAIT_POLICY -u OMP_DYNAMIC OMP_DISPLAY_ENV=verbose "$@" "$bench" --benchmark_list_tests 2>&1 |
        awk '/OPENMP DISPLAY ENVIRONMENT BEGIN/ {block = ""} {block = block $0 "\n"} END {printf "%s", block}'
}
expect() {
    if ! grep -q -F -- "$2" <<<"$3"; then
        echo "FAILED: $1: no \"$2\" among the settings:"
        echo "$3"
        status=1
    fi
}

settings="$(last_settings)"
expect "started plainly" "GOMP_SPINCOUNT = '0'" "$settings"
expect "started plainly" "OMP_DYNAMIC = 'FALSE'" "$settings"
settings="$(last_settings OMP_WAIT_POLICY=active)"
expect "with a policy chosen" "OMP_WAIT_POLICY = 'ACTIVE'" "$settings"
settings="$(last_settings ARBORVANE_BENCH_OPENMP_DEFAULT=1)"
expect "with the runtime's default asked for" "GOMP_SPINCOUNT = '300000'" "$settings"
expect "with the runtime's default asked for" "OMP_DYNAMIC = 'FALSE'" "$settings"
exit $status
