#!/usr/bin/env bash
# Exports a large tree to OBJ and reports the wall time of each export, the OBJ text rate and the
# program's peak memory. Run after a release build: bench/export/time-obj-export.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/release}"
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
/usr/bin/time -f "peak memory: %M KiB, total wall time: %e s" -o "$report" \
    "$build/bin/export_bench" --benchmark_filter=BM_Obj --benchmark_counters_tabular=true
cat "$report"
