#!/bin/bash
# Development check, not part of the test command: exports a sample as FBX (with bones, spines and
# one second of wind caches) and imports the file into Blender, printing each object with its type
# and vertex count. Leaf references replace the animated leaves, so an export takes them without
# wind. Usage: scripts/fbx-blender-check.sh [sample] [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
sample="${1:-Hazel}"
out="${2:-$(mktemp -d)}"
mkdir -p "$out"
app=build/release/bin/arborvane
options="$out/fbx-options.ini"
cat > "$options" <<'INI'
[Options]
IncludeBones=true
IncludeBranchSpines=true
AnimationWind=true
AnimationFPS=30
AnimationLength=1
FBXCacheFormat=PC2
INI
"$app" "$sample" -export "$out/$sample.fbx" -export_options "$options"
blender -b --factory-startup --python-exit-code 3 --python-expr "
import bpy
bpy.ops.wm.read_factory_settings(use_empty=True)
print('IMPORT', bpy.ops.import_scene.fbx(filepath='$out/$sample.fbx'))
meshes = 0
for ob in bpy.data.objects:
    count = len(ob.data.vertices) if ob.type == 'MESH' else 0
    meshes += ob.type == 'MESH'
    print('OBJECT', ob.name, ob.type, count)
print('OBJECTS', len(bpy.data.objects), 'MESHES', meshes)
assert meshes > 0
"
