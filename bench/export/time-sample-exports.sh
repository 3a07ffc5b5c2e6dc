#!/usr/bin/env bash
# Exports every installed sample to OBJ without a display, as a user runs it, on one thread and on
# several: prints the median wall time, CPU time (user + system) and peak memory of the whole process
# per sample and thread count, and fails when the OBJ files of one sample differ between the thread
# counts. With a reference folder (one written before by this script with -keep, e.g. from another
# build) it also fails on any OBJ that differs from the reference's. Notes the load average, since
# the machine may be shared.
# Usage: bench/export/time-sample-exports.sh [-runs N] [-threads "1 8"] [-keep folder] [-reference folder] [build folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs=5
threads="1 8"
keep=""
reference=""
while [ $# -gt 0 ]; do
    case "$1" in
    -runs) runs="$2"; shift 2 ;;
    -threads) threads="$2"; shift 2 ;;
    -keep) keep="$2"; shift 2 ;;
    -reference) reference="$2"; shift 2 ;;
    *) break ;;
    esac
done
build="${1:-$root/build/release}"
program="$build/bin/arborvane"
[ -x "$program" ] || { echo "no $program: build the target arborvane first" >&2; exit 1; }
[ -z "$reference" ] || [ -d "$reference" ] || { echo "no reference folder $reference" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{ a[NR] = $1 } END { if (NR) print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }

mapfile -t samples < <(find "$build/samples" -name '*.avp' -printf '%f\n' | sed 's/\.avp$//' | sort)
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); runs: $runs; threads: $threads"
failed=0
for sample in "${samples[@]}"; do
    : > "$work/times"
    # Runs alternate between the thread counts, so that a change in the machine's load hits all alike.
    for ((i = 0; i < runs; ++i)); do
        for n in $threads; do
            mkdir -p "$work/$n"
            env -u DISPLAY -u QT_QPA_PLATFORM OMP_NUM_THREADS="$n" /usr/bin/time -f "$n %e %U %S %M" -a -o "$work/times" \
                "$program" "$sample" -export "$work/$n/$sample.obj" > /dev/null
        done
    done
    first=""
    for n in $threads; do
        read -r wall cpu peak < <(
            awk -v n="$n" '$1 == n { print $2 }' "$work/times" | median | tr '\n' ' '
            awk -v n="$n" '$1 == n { print $3 + $4 }' "$work/times" | median | tr '\n' ' '
            awk -v n="$n" '$1 == n { print $5 }' "$work/times" | median
        )
        printf '%-16s %2s threads  wall %6.3f s  cpu %6.3f s  peak %7.1f MiB\n' "$sample" "$n" "$wall" "$cpu" \
            "$(echo "$peak / 1024" | bc -l)"
        if [ -z "$first" ]; then
            first="$n"
        elif ! cmp -s "$work/$first/$sample.obj" "$work/$n/$sample.obj"; then
            echo "$sample: the OBJ on $n threads differs from the one on $first" >&2
            failed=1
        fi
    done
    if [ -n "$reference" ] && ! cmp -s "$reference/$sample.obj" "$work/$first/$sample.obj"; then
        echo "$sample: the OBJ differs from $reference/$sample.obj" >&2
        failed=1
    fi
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$work/$first/$sample.obj" "$keep/"
    fi
    rm -rf "${work:?}"/[0-9]*
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$failed"
