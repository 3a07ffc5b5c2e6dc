#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: those that need OpenGL under Xvfb,
# then all the others without a display. Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The packages first: the layer check needs git, which a fresh machine may not have.
bash "$root/scripts/setup.sh"
bash "$root/scripts/check-layers.sh"
bash "$root/scripts/build.sh"
build="$root/build/release"
if [ "${ARBORVANE_SANITIZE:-0}" = "1" ]; then
    build="$root/build/asan"
    export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp ${LSAN_OPTIONS:-}"
fi
cd "$build"

jobs="$(nproc)"
status=0
# Listed into a variable first: grep -q closing the pipe early would fail the check under pipefail.
gl_tests="$(ctest -N -L gl)"
if grep -q "Test *#" <<<"$gl_tests"; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest -L gl --output-on-failure -j "$jobs" "$@" || status=1
fi
env -u DISPLAY -u WAYLAND_DISPLAY ctest -LE gl --output-on-failure --no-tests=error -j "$jobs" "$@" || status=1
exit $status
