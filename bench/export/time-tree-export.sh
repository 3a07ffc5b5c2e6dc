#!/usr/bin/env bash
# Times whole headless exports of installed samples to OBJ, as a user runs them: the median over
# several runs of wall time, CPU time (user + system) and peak memory of the whole process, the
# start-up alone ("arborvane -h"), and the bytes of peak memory per output triangle. With the
# export benchmark built it also prints the time of each phase inside one process (load, compute,
# gather, export geometry, write). Notes the machine's load average, since the machine may be shared.
# Usage: bench/export/time-tree-export.sh [build folder] [runs] [samples...]   (default: Oak, 5 runs)
# e.g. bench/export/time-tree-export.sh build/release 7 Meadow_grass Oak
# Runs follow each other at once, so each finds the memory the last one freed still warm. With
# COLD_SECONDS=n each run waits n seconds first, as a user's single export does: on a virtual
# machine whose host takes freed memory back, its pages then cost far more to touch.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-5}"
shift $(($# > 2 ? 2 : $#)) || true
samples=("$@")
[ ${#samples[@]} -gt 0 ] || samples=(Oak)
program="$build/bin/arborvane"
[ -x "$program" ] || { echo "no $program: build the target arborvane first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ a[NR] = $1 } END { if (NR) print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }

# Runs the command $runs times; prints the medians "wall cpu peak_kib".
measure() {
    : > "$work/times"
    for ((i = 0; i < runs; ++i)); do
        [ "${COLD_SECONDS:-0}" = 0 ] || sleep "$COLD_SECONDS"
        /usr/bin/time -f "%e %U %S %M" -o "$work/one" "$@" > /dev/null
        cat "$work/one" >> "$work/times"
    done
    local wall cpu peak
    wall="$(awk '{ print $1 }' "$work/times" | median)"
    cpu="$(awk '{ print $2 + $3 }' "$work/times" | median)"
    peak="$(awk '{ print $4 }' "$work/times" | median)"
    echo "$wall $cpu $peak"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); threads: ${OMP_NUM_THREADS:-$(nproc)}; teams cut by the load average: ${OMP_DYNAMIC:-false}; runs: $runs; wait before each: ${COLD_SECONDS:-0} s"
read -r wall cpu peak < <(measure "$program" -h)
printf '%-14s wall %6.3f s  cpu %6.3f s  peak %7.1f MiB\n' "start-up" "$wall" "$cpu" "$(echo "$peak / 1024" | bc -l)"
for sample in "${samples[@]}"; do
    out="$work/$sample.obj"
    read -r wall cpu peak < <(measure "$program" "$sample" -export "$out")
    # An OBJ face of n corners is n - 2 triangles.
    triangles="$(awk '$1 == "f" { t += NF - 3 } END { print t + 0 }' "$out")"
    bytes="$(stat -c %s "$out")"
    printf '%-14s wall %6.3f s  cpu %6.3f s  peak %7.1f MiB  %d triangles  %.0f bytes/triangle  %.1f MB of OBJ\n' \
        "$sample" "$wall" "$cpu" "$(echo "$peak / 1024" | bc -l)" "$triangles" \
        "$(echo "$peak * 1024 / ($triangles + 1)" | bc -l)" "$(echo "$bytes / 1000000" | bc -l)"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ -x "$build/bin/export_bench" ]; then
    echo "== phases inside one process (milliseconds, median of $runs)"
    # Sleeping OpenMP workers in whole teams, as the program itself runs.
    OMP_WAIT_POLICY="${OMP_WAIT_POLICY:-passive}" OMP_DYNAMIC="${OMP_DYNAMIC:-false}" "$build/bin/export_bench" --benchmark_filter='BM_TreeExportPhases' \
        --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_counters_tabular=true \
        2>/dev/null | grep -E '^Benchmark|median' || true
fi
