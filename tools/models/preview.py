"""Renders a picture of each model as the game would show it, for looking, not for the game.

    blender -b -P tools/models/preview.py -- OUT_DIR content/models/motorbike.glb ...

Each picture is a 2 x 2 sheet: front three-quarter, the chase camera's view from behind and
above, the side, and the top. It reads the .glb files back (so it shows what was exported),
renders with Workbench and shows base colours without a display curve, as the game does.
`--pose CLIP:SECONDS` shows a skinned model in one of its clips instead of its rest pose.
"""

import math
import os
import sys

import bpy
import numpy as np
from mathutils import Vector

SIZE = 360

# Blender 3.4's glTF importer still says np.bool, which newer numpy no longer has.
if not hasattr(np, 'bool'):
    np.bool = bool


def setup_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.engine = 'BLENDER_WORKBENCH'
    scene.display.shading.light = 'STUDIO'
    scene.display.shading.color_type = 'TEXTURE'
    scene.display.shading.show_shadows = True
    scene.display.shading.shadow_intensity = 0.35
    scene.display.shading.show_cavity = False
    scene.display.shading.show_object_outline = False
    scene.display_settings.display_device = 'sRGB'
    scene.view_settings.view_transform = 'Standard'
    scene.render.resolution_x = SIZE
    scene.render.resolution_y = SIZE
    scene.render.film_transparent = False
    world = bpy.data.worlds.new('World')
    world.color = (0.55, 0.62, 0.7)
    scene.world = world
    return scene


def bounds(objects):
    lo = Vector((math.inf,) * 3)
    hi = Vector((-math.inf,) * 3)
    dg = bpy.context.evaluated_depsgraph_get()
    for obj in objects:
        if obj.type != 'MESH':
            continue
        ev = obj.evaluated_get(dg)
        for v in ev.to_mesh().vertices:
            p = ev.matrix_world @ v.co
            lo = Vector(map(min, lo, p))
            hi = Vector(map(max, hi, p))
        ev.to_mesh_clear()
    return lo, hi


def render_views(scene, out_path, pose=None):
    objects = list(scene.objects)
    if pose:
        clip, seconds = pose.split(':')
        for obj in objects:
            if obj.type == 'ARMATURE':
                action = next((a for a in bpy.data.actions
                               if a.name == clip or a.name.startswith(clip + '_')), None)
                if action is None:
                    print(f'preview: no clip {clip}')
                else:
                    obj.animation_data_create()
                    for track in obj.animation_data.nla_tracks:
                        track.mute = True
                    obj.animation_data.action = action
        scene.frame_set(int(round(float(seconds) * scene.render.fps)))
    lo, hi = bounds(objects)
    centre = (lo + hi) / 2
    radius = max((hi - lo).length / 2, 0.05)
    ground = bpy.data.meshes.new('ground')
    g = max(radius * 3, 2)
    ground.from_pydata([(-g, -g, 0), (g, -g, 0), (g, g, 0), (-g, g, 0)], [], [(0, 1, 2, 3)])
    gm = bpy.data.materials.new('ground')
    gm.diffuse_color = (0.42, 0.44, 0.46, 1)
    ground.materials.append(gm)
    gobj = bpy.data.objects.new('ground', ground)
    gobj.location.z = min(lo.z, 0) - 0.001
    scene.collection.objects.link(gobj)

    cam_data = bpy.data.cameras.new('cam')
    cam_data.lens = 50
    cam = bpy.data.objects.new('cam', cam_data)
    scene.collection.objects.link(cam)
    scene.camera = cam
    fov = cam_data.angle
    dist = radius / math.sin(fov / 2) * 1.02
    # Directions the camera looks from (Blender frame: the model faces -Y).
    views = [(-0.75, -1.0, 0.55), (0.35, 1.0, 0.7), (-1.0, 0.0, 0.12), (0.0001, -0.25, 1.0)]
    tiles = []
    for i, d in enumerate(views):
        d = Vector(d).normalized()
        cam.location = centre + d * dist
        cam.rotation_euler = (-d).to_track_quat('-Z', 'Y').to_euler()
        scene.render.filepath = f'/tmp/_preview_{i}.png'
        bpy.ops.render.render(write_still=True)
        img = bpy.data.images.load(scene.render.filepath)
        px = np.array(img.pixels[:], dtype=np.float32).reshape(SIZE, SIZE, 4)
        tiles.append(px)
        bpy.data.images.remove(img)
    top = np.concatenate([tiles[0], tiles[1]], axis=1)
    bottom = np.concatenate([tiles[2], tiles[3]], axis=1)
    sheet = np.concatenate([bottom, top], axis=0)  # Blender pictures start at the bottom row
    out = bpy.data.images.new('sheet', SIZE * 2, SIZE * 2)
    out.pixels = sheet.ravel()
    out.filepath_raw = out_path
    out.file_format = 'PNG'
    out.save()


def main():
    argv = sys.argv[sys.argv.index('--') + 1:]
    pose = None
    if '--pose' in argv:
        i = argv.index('--pose')
        pose = argv[i + 1]
        del argv[i:i + 2]
    together = '--together' in argv
    if together:
        argv.remove('--together')
    out_dir, files = argv[0], argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    if together:
        scene = setup_scene()
        for path in files:
            bpy.ops.import_scene.gltf(filepath=os.path.abspath(path))
        name = '+'.join(os.path.splitext(os.path.basename(p))[0] for p in files)
        suffix = '' if pose is None else '_' + pose.replace(':', '_')
        render_views(scene, os.path.join(out_dir, name + suffix + '.png'), pose)
        print(f'preview: {name}{suffix}')
        return
    for path in files:
        scene = setup_scene()
        bpy.ops.import_scene.gltf(filepath=os.path.abspath(path))
        name = os.path.splitext(os.path.basename(path))[0]
        suffix = '' if pose is None else '_' + pose.replace(':', '_')
        render_views(scene, os.path.join(out_dir, name + suffix + '.png'), pose)
        print(f'preview: {name}{suffix}')


main()
