# Writes the Blender-made FBX fixtures of the FBX reader's tests:
#   blender -b --factory-startup --python-exit-code 3 --python make_blender_fixtures.py -- OUTDIR
# Blender writes centimetres (1 m = 100 units) and one animation stack from frame 1, which is time 0.
# blender_skin_shapes.fbx: a 4-point strip skinned to two bones (the upper bone turned 90 degrees
#   about X), with one shape key "Lift" (point 0 up by 1) going linearly from 0 to 1 over frames 1-11.
# blender_cameras.fbx: perspective "ShotCam" moving along +X from (0,-10,2) at frame 1 to (10,-10,2)
#   at frame 11 (lens 50), and orthographic "OrthoCam" at (0,0,20) looking down.
import sys
import bpy

out = sys.argv[sys.argv.index("--") + 1]


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 30
    bpy.context.scene.frame_start = 1
    bpy.context.scene.frame_end = 11


reset()
mesh = bpy.data.meshes.new("Strip")
mesh.from_pydata([(0, 0, 0), (1, 0, 0), (0, 0, 2), (1, 0, 2)], [], [(0, 1, 3, 2)])
strip = bpy.data.objects.new("Strip", mesh)
bpy.context.scene.collection.objects.link(strip)
arm_data = bpy.data.armatures.new("Rig")
rig = bpy.data.objects.new("Rig", arm_data)
bpy.context.scene.collection.objects.link(rig)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode="EDIT")
lower = arm_data.edit_bones.new("Lower")
lower.head, lower.tail = (0, 0, 0), (0, 0, 1)
upper = arm_data.edit_bones.new("Upper")
upper.head, upper.tail = (0, 0, 1), (0, 0, 2)
upper.parent = lower
bpy.ops.object.mode_set(mode="OBJECT")
strip.parent = rig
strip.modifiers.new("Armature", "ARMATURE").object = rig
g_lower = strip.vertex_groups.new(name="Lower")
g_upper = strip.vertex_groups.new(name="Upper")
g_lower.add([0, 1], 1.0, "REPLACE")
g_upper.add([2, 3], 1.0, "REPLACE")
strip.shape_key_add(name="Basis")
lift = strip.shape_key_add(name="Lift")
lift.data[0].co = (0, 0, 1)
lift.value = 0.0
lift.keyframe_insert("value", frame=1)
lift.value = 1.0
lift.keyframe_insert("value", frame=11)
for fc in strip.data.shape_keys.animation_data.action.fcurves:
    for key in fc.keyframe_points:
        key.interpolation = "LINEAR"
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode="POSE")
rig.pose.bones["Upper"].rotation_mode = "XYZ"
rig.pose.bones["Upper"].rotation_euler = (1.5707963267948966, 0, 0)
rig.pose.bones["Upper"].keyframe_insert("rotation_euler", frame=1)
bpy.ops.object.mode_set(mode="OBJECT")
bpy.context.scene.frame_set(1)
bpy.ops.export_scene.fbx(filepath=out + "/blender_skin_shapes.fbx", add_leaf_bones=False, bake_anim=True,
                         use_armature_deform_only=True, axis_forward="-Z", axis_up="Y",
                         bake_anim_use_all_actions=False, bake_anim_use_nla_strips=False)

reset()
cam_data = bpy.data.cameras.new("ShotCam")
cam_data.lens = 50
cam = bpy.data.objects.new("ShotCam", cam_data)
bpy.context.scene.collection.objects.link(cam)
cam.rotation_euler = (1.5707963267948966, 0, 0)
cam.location = (0, -10, 2)
cam.keyframe_insert("location", frame=1)
cam.location = (10, -10, 2)
cam.keyframe_insert("location", frame=11)
for fc in cam.animation_data.action.fcurves:
    for key in fc.keyframe_points:
        key.interpolation = "LINEAR"
ortho_data = bpy.data.cameras.new("OrthoCam")
ortho_data.type = "ORTHO"
ortho_data.ortho_scale = 8
ortho = bpy.data.objects.new("OrthoCam", ortho_data)
ortho.location = (0, 0, 20)
bpy.context.scene.collection.objects.link(ortho)
bpy.ops.export_scene.fbx(filepath=out + "/blender_cameras.fbx", bake_anim=True, axis_forward="-Z", axis_up="Y",
                         bake_anim_use_all_actions=False, bake_anim_use_nla_strips=False)
