# Renders an exported OBJ with Blender, headless, to look at what another tool makes of it:
#   blender -b -P scripts/render-export.py -- tree.obj tree.png
# Writes tree.png (the whole plant) and tree_close.png (a closer look at its upper part).
import math
import sys

import bpy
from mathutils import Vector

obj_path, png_path = sys.argv[sys.argv.index("--") + 1:][:2]

bpy.ops.wm.read_factory_settings(use_empty=True)
# Our OBJ files are z-up.
bpy.ops.wm.obj_import(filepath=obj_path, forward_axis="Y", up_axis="Z")
meshes = [o for o in bpy.context.scene.objects if o.type == "MESH"]
if not meshes:
    sys.exit("no geometry in " + obj_path)

# Blender's reader takes the alpha channel of a "map_d" image; our opacity maps are grey, their
# value is the opacity.
for material in bpy.data.materials:
    material.blend_method = "CLIP"
    material.use_backface_culling = False
    links = material.node_tree.links
    for link in list(links):
        node = link.from_node
        if link.to_socket.name == "Alpha" and node.type == "TEX_IMAGE":
            links.new(node.outputs["Color"], link.to_socket)

lo = Vector((math.inf,) * 3)
hi = Vector((-math.inf,) * 3)
for o in meshes:
    for corner in o.bound_box:
        p = o.matrix_world @ Vector(corner)
        lo = Vector(map(min, lo, p))
        hi = Vector(map(max, hi, p))
centre = (lo + hi) / 2
size = max(hi - lo)

scene = bpy.context.scene
scene.render.engine = "CYCLES"
scene.cycles.samples = 32
scene.cycles.use_denoising = False
scene.render.threads_mode = "FIXED"
scene.render.threads = 3
scene.render.resolution_x = 640
scene.render.resolution_y = 640
scene.render.film_transparent = False
world = bpy.data.worlds.new("Sky")
world.use_nodes = True
world.node_tree.nodes["Background"].inputs[0].default_value = (0.62, 0.72, 0.85, 1.0)
world.node_tree.nodes["Background"].inputs[1].default_value = 0.7
scene.world = world

sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
sun.data.energy = 3.5
sun.rotation_euler = (math.radians(50), math.radians(10), math.radians(-35))
scene.collection.objects.link(sun)

camera = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
camera.data.lens = 50
scene.collection.objects.link(camera)
scene.camera = camera


def shoot(target, distance, path):
    direction = Vector((0.55, -1.0, 0.25)).normalized()
    camera.location = target + direction * distance
    camera.rotation_euler = (target - camera.location).to_track_quat("-Z", "Y").to_euler()
    camera.data.clip_end = distance * 4
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)


fov = 2 * math.atan(18 / camera.data.lens)
shoot(centre, 0.62 * size / math.tan(fov / 2), png_path)
# The upper part of the crown from nearby: leaf outlines and bark come out here.
upper = Vector((centre.x, centre.y, lo.z + 0.72 * (hi.z - lo.z)))
shoot(upper, 0.16 * size / math.tan(fov / 2), png_path[:-4] + "_close.png")
