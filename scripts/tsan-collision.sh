#!/usr/bin/env bash
# Builds model_tests with the thread sanitizer into build/tsan and runs the collision tests under it;
# fails on any report. Not part of CI: the instrumented build of every library costs about as much
# CPU time as a whole release build. Extra arguments go to the test program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/tsan"
jobs="${ARBORVANE_JOBS:-2}"

if [ ! -f "$build/build.ninja" ]; then
    # Light optimisation and line tables only: enough for readable reports, cheaper to compile.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="-O1 -g1" \
        -DCMAKE_CXX_FLAGS="-O1 -g1" -DARBORVANE_TSAN=ON -DARBORVANE_BENCH=OFF
fi
cmake --build "$build" --parallel "$jobs" --target model_tests

# libgomp is not instrumented, so its barriers are invisible to the sanitizer and every OpenMP
# region would be reported; one OpenMP thread keeps the reports to the collision thread itself.
export OMP_NUM_THREADS="${OMP_NUM_THREADS:-1}"
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$build/bin/model_tests" --gtest_filter='CTreeModelCollisionTest.*' "$@"
