#!/usr/bin/env bash
# Runs the tree-model recompute benchmark, a small tree and one four times as large, at one, eight
# and every thread while busy loops hold every core, once with the OpenMP runtime's default wait
# policy and once with sleeping workers, as the program runs. The loops end with the script, or
# after a bounded time at the latest.
# Usage: scripts/bench-busy.sh [build dir] [busy loops]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
loops="${2:-$(nproc)}"
bench="$build/bin/model_bench"
[ -x "$bench" ] || { echo "no $bench: build the target model_bench first" >&2; exit 1; }

pids=()
stop_loops() { [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true; }
trap stop_loops EXIT
for ((i = 0; i < loops; ++i)); do
    timeout 900 sh -c 'while :; do :; done' &
    pids+=("$!")
done

counts=(1)
for n in 8 "$(nproc)"; do
    [ "$n" -le 1 ] || [[ " ${counts[*]} " == *" $n "* ]] || counts+=("$n")
done
for policy in default passive; do
    for n in "${counts[@]}"; do
        echo "== wait policy $policy, $n threads, $loops busy loops"
        if [ "$policy" = default ]; then
            env -u OMP_WAIT_POLICY -u OMP_DYNAMIC ARBORVANE_BENCH_OPENMP_DEFAULT=1 OMP_NUM_THREADS="$n" \
                "$bench" \
                --benchmark_filter='BM_TreeModelFullRecompute/background:0/' \
                --benchmark_min_time=2 2>&1 | grep '^BM_' || true
        else
            # Started plainly, the benchmark takes the program's settings.
            env -u OMP_WAIT_POLICY -u OMP_DYNAMIC OMP_NUM_THREADS="$n" "$bench" \
                --benchmark_filter='BM_TreeModelFullRecompute/background:0/' \
                --benchmark_min_time=2 2>&1 | grep '^BM_' || true
        fi
    done
done
