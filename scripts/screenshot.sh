#!/usr/bin/env bash
# Builds the program, starts it on a tree under Xvfb and writes a PNG of its window once it has
# drawn: scripts/screenshot.sh [tree file or sample name] out.png
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -eq 1 ]; then
    tree=""
    out="$1"
elif [ $# -eq 2 ]; then
    tree="$1"
    out="$2"
else
    echo "usage: scripts/screenshot.sh [tree] out.png" >&2
    exit 2
fi
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
bash "$root/scripts/build.sh"
build="$root/build/release"
[ "${ARBORVANE_SANITIZE:-0}" = "1" ] && build="$root/build/asan"
# A settings folder of its own, so that the picture never depends on the developer's layout.
settings="$(mktemp -d)"
trap 'rm -rf "$settings"' EXIT
args=()
[ -n "$tree" ] && args+=("$tree")
XDG_CONFIG_HOME="$settings" XDG_DATA_HOME="$settings" XDG_CACHE_HOME="$settings" ARBORVANE_SCREENSHOT="$out" \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/arborvane" "${args[@]}"
