#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program with the arguments given.
# Without arguments and without a display it prints the usage instead of opening a window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="$root/build/release"
[ "${ARBORVANE_SANITIZE:-0}" = "1" ] && build="$root/build/asan"

if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec "$build/bin/arborvane" -h
fi
exec "$build/bin/arborvane" "$@"
