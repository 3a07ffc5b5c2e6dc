#!/usr/bin/env bash
# Installs, from Debian's packages, everything Arborvane needs to build, test and run.
# Idempotent: apt-get update runs only when something is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6opengl6-dev libqt6openglwidgets6 libqt6svg6
    libgl-dev libglu1-mesa-dev libglew-dev libgl1-mesa-dri libglx-mesa0 mesa-utils libegl-dev libegl-mesa0
    libembree-dev libtbb-dev libfreeimage-dev libopenexr-dev liblua5.4-dev libpugixml-dev
    zlib1g-dev libminizip-dev libsquish-dev libosd-dev
    libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
    xvfb xauth fonts-inter locales-all openimageio-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
