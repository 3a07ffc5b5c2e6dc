#!/bin/bash
# Exports every installed sample as OBJ and renders each with Debian's Blender (apt-get install
# blender), so that a developer can look at what another tool makes of the exports. Not part of CI.
#   scripts/render-samples.sh build/release out/
set -euo pipefail
build=${1:?build folder}
out=${2:?output folder}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
for avp in "$build"/samples/*/*.avp; do
    name=$(basename "$avp" .avp)
    mkdir -p "$out/$name"
    "$build/bin/arborvane" "$name" -export "$out/$name/$name.obj"
    blender -b -noaudio -P "$here/render-export.py" -- "$out/$name/$name.obj" "$out/$name.png" >"$out/$name.log" 2>&1
    echo "$out/$name.png"
done
