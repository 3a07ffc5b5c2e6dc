#!/bin/sh
# Writes the assimp-made FBX fixtures of the FBX reader's tests from cube.obj (a unit cube of six
# quads with one normal per face and the material "Bark"): binary and text FBX.
#   sh make_assimp_fixtures.sh    (needs assimp-utils)
set -e
cd "$(dirname "$0")"
assimp export cube.obj assimp_cube.fbx -ffbx
assimp export cube.obj assimp_cube_ascii.fbx -ffbxa
