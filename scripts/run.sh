#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program with the arguments given.
# Without arguments and without a display it exports an installed sample model instead of opening a
# window, and says where the file went.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
build="$root/build/release"
[ "${ARBORVANE_SANITIZE:-0}" = "1" ] && build="$root/build/asan"

if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    out="$build/exports/Linden.obj"
    mkdir -p "$(dirname "$out")"
    "$build/bin/arborvane" Linden -export "$out"
    echo "Exported the sample model Linden to $out"
    exit 0
fi
exec "$build/bin/arborvane" "$@"
