#!/usr/bin/env bash
# Installs what is missing and builds. ARBORVANE_SANITIZE=1 builds the debug configuration with
# address and undefined-behaviour sanitizers into build/asan; otherwise Release into build/release.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/setup.sh"

if [ "${ARBORVANE_SANITIZE:-0}" = "1" ]; then
    build="$root/build/asan"
    config=(-DCMAKE_BUILD_TYPE=Debug -DARBORVANE_SANITIZE=ON)
    # ARBORVANE_SANITIZE_O1=1: the same checks at -O1 into build/asan-o1, for long runs.
    if [ "${ARBORVANE_SANITIZE_O1:-0}" = "1" ]; then
        build="$root/build/asan-o1"
        config+=(-DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1")
    fi
else
    build="$root/build/release"
    config=(-DCMAKE_BUILD_TYPE=Release)
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja "${config[@]}"
fi
cmake --build "$build" --parallel "$(nproc)" ${ARBORVANE_TARGETS:+--target $ARBORVANE_TARGETS}
