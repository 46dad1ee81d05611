"""Blender helpers for the sprite and story scripts: a clean Workbench scene, models read back
from content/models, an orthographic or perspective camera framed on what is there, text
rendered with DejaVu, and renders returned as numpy pictures (top row first).
"""
import math
import os
import tempfile

import bpy
import numpy as np
from mathutils import Vector

# Blender 3.4's glTF importer still says np.bool, which newer numpy no longer has.
if not hasattr(np, "bool"):
    np.bool = bool

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MODELS = os.path.join(ROOT, "content", "models")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
_WORK = tempfile.mkdtemp(prefix="mp-sprites-")


def fresh_scene(light="STUDIO", outline=True, cavity=True, shadows=True, background=None):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.engine = "BLENDER_WORKBENCH"
    sh = scene.display.shading
    sh.light = light
    # TEXTURE shows a glTF material's base colour (and picture) as the game does.
    sh.color_type = "TEXTURE" if light != "FLAT" else "SINGLE"
    sh.show_shadows = shadows and light != "FLAT"
    sh.shadow_intensity = 0.45
    sh.show_cavity = cavity and light != "FLAT"
    if sh.show_cavity:
        sh.cavity_type = "BOTH"
        sh.cavity_ridge_factor = 1.2
        sh.cavity_valley_factor = 1.4
    sh.show_object_outline = outline
    sh.object_outline_color = (0.02, 0.02, 0.03)
    scene.display.render_aa = "16"
    scene.display_settings.display_device = "sRGB"
    scene.view_settings.view_transform = "Standard"
    scene.render.film_transparent = background is None
    world = bpy.data.worlds.new("World")
    world.color = background[:3] if background is not None else (0, 0, 0)
    scene.world = world
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    return scene


def import_model(name, location=(0, 0, 0), rotation_z=0.0, scale=1.0, pose=None):
    """Reads content/models/NAME.glb into the scene; returns the new top-level objects.
    `pose` ("clip:seconds") sets a skinned model in one of its clips."""
    before = set(bpy.data.objects)
    bpy.ops.import_scene.gltf(filepath=os.path.join(MODELS, name + ".glb"))
    new = [o for o in bpy.data.objects if o not in before]
    roots = [o for o in new if o.parent is None or o.parent not in new]
    for o in roots:
        o.location = Vector(location) + o.location
        o.rotation_mode = "XYZ"
        o.rotation_euler.z += rotation_z
        o.scale = o.scale * scale
    if pose:
        clip, seconds = pose.split(":")
        for o in new:
            if o.type == "ARMATURE":
                action = next((a for a in bpy.data.actions
                               if a.name == clip or a.name.startswith(clip + "_")), None)
                if action is not None:
                    o.animation_data_create()
                    for track in o.animation_data.nla_tracks:
                        track.mute = True
                    o.animation_data.action = action
        bpy.context.scene.frame_set(int(round(float(seconds) * bpy.context.scene.render.fps)))
    return new


def box(name, size, location, color, rotation_z=0.0):
    mesh = bpy.data.meshes.new(name)
    sx, sy, sz = (s / 2 for s in size)
    verts = [(x, y, z) for x in (-sx, sx) for y in (-sy, sy) for z in (-sz, sz)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    mesh.from_pydata(verts, [], faces)
    mat = bpy.data.materials.new(name)
    mat.diffuse_color = tuple(color) + (1,) if len(color) == 3 else tuple(color)
    mesh.materials.append(mat)
    obj = bpy.data.objects.new(name, mesh)
    obj.location = location
    obj.rotation_euler.z = rotation_z
    bpy.context.scene.collection.objects.link(obj)
    return obj


def bounds(objects):
    lo = Vector((math.inf,) * 3)
    hi = Vector((-math.inf,) * 3)
    dg = bpy.context.evaluated_depsgraph_get()
    for obj in objects:
        if obj.type != "MESH":
            continue
        ev = obj.evaluated_get(dg)
        mesh = ev.to_mesh()
        for v in mesh.vertices:
            p = ev.matrix_world @ v.co
            lo = Vector(map(min, lo, p))
            hi = Vector(map(max, hi, p))
        ev.to_mesh_clear()
    return lo, hi


def camera(location, look_at, ortho_scale=None, lens=35.0):
    data = bpy.data.cameras.new("cam")
    if ortho_scale is not None:
        data.type = "ORTHO"
        data.ortho_scale = ortho_scale
    else:
        data.lens = lens
    data.clip_start = 0.01
    data.clip_end = 2000
    cam = bpy.data.objects.new("cam", data)
    bpy.context.scene.collection.objects.link(cam)
    cam.location = Vector(location)
    d = Vector(look_at) - Vector(location)
    cam.rotation_euler = d.to_track_quat("-Z", "Y").to_euler()
    bpy.context.scene.camera = cam
    return cam


def render(width, height):
    scene = bpy.context.scene
    scene.render.resolution_x = width
    scene.render.resolution_y = height
    scene.render.resolution_percentage = 100
    path = os.path.join(_WORK, "render.png")
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    img = bpy.data.images.load(path, check_existing=False)
    px = np.array(img.pixels[:], dtype=np.float64).reshape(height, width, 4)[::-1].copy()
    bpy.data.images.remove(img)
    return px


def cycles_scene(ambient=(0.55, 0.6, 0.7), sun_rotation=(0.8, 0.3, -0.6), sun_strength=3.0,
                 samples=32, transparent=True, background=None):
    """A clean scene rendered by Cycles on the CPU: soft ambient light from the world and one
    sun, for models with their glTF colours. (Workbench's own transparent film turns the
    colours black here, so model pictures come from Cycles.)"""
    scene = fresh_scene(light="STUDIO", outline=False, cavity=False, shadows=False)
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = samples
    scene.cycles.use_denoising = False
    scene.cycles.seed = 1
    # Other work shares the machine: four threads are plenty for these pictures.
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 4
    scene.render.film_transparent = transparent and background is None
    scene.world.color = ambient if background is None else background
    if background is not None:
        # The world lights the scene as `ambient` but is seen as `background`.
        scene.world.use_nodes = True
        nodes = scene.world.node_tree.nodes
        links = scene.world.node_tree.links
        nodes.clear()
        light = nodes.new("ShaderNodeBackground")
        light.inputs["Color"].default_value = tuple(ambient) + (1,)
        seen = nodes.new("ShaderNodeBackground")
        seen.inputs["Color"].default_value = tuple(background) + (1,)
        path = nodes.new("ShaderNodeLightPath")
        mix = nodes.new("ShaderNodeMixShader")
        out = nodes.new("ShaderNodeOutputWorld")
        links.new(path.outputs["Is Camera Ray"], mix.inputs["Fac"])
        links.new(light.outputs["Background"], mix.inputs[1])
        links.new(seen.outputs["Background"], mix.inputs[2])
        links.new(mix.outputs["Shader"], out.inputs["Surface"])
    sun = bpy.data.lights.new("sun", "SUN")
    sun.energy = sun_strength
    sun.angle = 0.1
    obj = bpy.data.objects.new("sun", sun)
    obj.rotation_euler = sun_rotation
    scene.collection.objects.link(obj)
    return scene


def text_mask(text, px_height, bold=True, condensed=False, italic=False):
    """White `text` on transparent, its capitals about `px_height` pixels tall, tightly
    cropped; one line per '\\n'. Returns an (h, w, 4) picture."""
    fresh_scene(light="FLAT", outline=False, cavity=False, shadows=False)
    bpy.context.scene.display.shading.single_color = (1, 1, 1)
    face = "DejaVuSans" + ("Condensed" if condensed else "")
    style = ("-Bold" if bold else "") + ("Oblique" if italic else "")
    if style == "-Oblique" or style == "-BoldOblique":
        style = "-" + style.strip("-")
    font = bpy.data.fonts.load(os.path.join(FONT_DIR, face + style + ".ttf"))
    curve = bpy.data.curves.new("label", "FONT")
    curve.body = text
    curve.font = font
    curve.size = 1.0
    curve.align_x = "CENTER"
    curve.align_y = "CENTER"
    curve.space_line = 1.05
    obj = bpy.data.objects.new("label", curve)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.update()
    dg = bpy.context.evaluated_depsgraph_get()
    mesh = obj.evaluated_get(dg).to_mesh()
    xs = [v.co.x for v in mesh.vertices]
    ys = [v.co.y for v in mesh.vertices]
    obj.evaluated_get(dg).to_mesh_clear()
    lo_x, hi_x, lo_y, hi_y = min(xs), max(xs), min(ys), max(ys)
    per_unit = px_height / 0.73  # DejaVu's capitals are about 0.73 of the font size
    pad = 4
    w = int(math.ceil((hi_x - lo_x) * per_unit)) + 2 * pad
    h = int(math.ceil((hi_y - lo_y) * per_unit)) + 2 * pad
    cx, cy = (lo_x + hi_x) / 2, (lo_y + hi_y) / 2
    camera((cx, cy, 10), (cx, cy, 0), ortho_scale=max(w, h) / per_unit)
    px = render(w, h)
    px[..., :3] = 1
    return px


def scaled(img, factor):
    """Resizes a picture by area averaging (down) or nearest samples (up)."""
    h, w = img.shape[:2]
    nh, nw = max(int(round(h * factor)), 1), max(int(round(w * factor)), 1)
    ys = (np.arange(nh) + 0.5) / factor - 0.5
    xs = (np.arange(nw) + 0.5) / factor - 0.5
    y0 = np.clip(np.floor(ys).astype(int), 0, h - 1)
    x0 = np.clip(np.floor(xs).astype(int), 0, w - 1)
    y1 = np.clip(y0 + 1, 0, h - 1)
    x1 = np.clip(x0 + 1, 0, w - 1)
    fy = np.clip(ys - y0, 0, 1)[:, None, None]
    fx = np.clip(xs - x0, 0, 1)[None, :, None]
    # Bilinear on premultiplied colour, so transparent edges do not turn dark.
    pm = img.copy()
    pm[..., :3] *= pm[..., 3:4]
    top = pm[y0][:, x0] * (1 - fx) + pm[y0][:, x1] * fx
    bot = pm[y1][:, x0] * (1 - fx) + pm[y1][:, x1] * fx
    out = top * (1 - fy) + bot * fy
    a = np.where(out[..., 3:4] > 1e-9, out[..., 3:4], 1)
    out[..., :3] /= a
    return out


# ---- scene building for the story pictures ----

def material(name, color, emission=0.0, roughness=0.7):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = tuple(color[:3]) + (1,)
    bsdf.inputs["Roughness"].default_value = roughness
    if emission > 0:
        bsdf.inputs["Emission"].default_value = tuple(color[:3]) + (1,)
        bsdf.inputs["Emission Strength"].default_value = emission
    mat.diffuse_color = tuple(color[:3]) + (1,)
    return mat


def block(name, size, location, color, rotation_z=0.0, emission=0.0):
    """A box standing on its bottom face at `location`."""
    mesh = bpy.data.meshes.new(name)
    sx, sy, sz = size[0] / 2, size[1] / 2, size[2]
    verts = [(x, y, z) for x in (-sx, sx) for y in (-sy, sy) for z in (0, sz)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    mesh.from_pydata(verts, [], faces)
    mesh.materials.append(material(name, color, emission))
    obj = bpy.data.objects.new(name, mesh)
    obj.location = location
    obj.rotation_euler.z = rotation_z
    bpy.context.scene.collection.objects.link(obj)
    return obj


def cylinder(name, radius, height, location, color, emission=0.0, segments=24):
    mesh = bpy.data.meshes.new(name)
    verts, faces = [], []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        verts += [(radius * math.cos(a), radius * math.sin(a), 0),
                  (radius * math.cos(a), radius * math.sin(a), height)]
    for i in range(segments):
        j = (i + 1) % segments
        faces.append((2 * i, 2 * j, 2 * j + 1, 2 * i + 1))
    faces.append(tuple(2 * i for i in reversed(range(segments))))
    faces.append(tuple(2 * i + 1 for i in range(segments)))
    mesh.from_pydata(verts, [], faces)
    mesh.materials.append(material(name, color, emission))
    obj = bpy.data.objects.new(name, mesh)
    obj.location = location
    bpy.context.scene.collection.objects.link(obj)
    return obj


def recolor(objects, colors, emission=None):
    """Gives the meshes among `objects` their own copies of the named materials, in new colours
    (`colors`: material name -> RGB) and, for the names in `emission`, a glow of that strength."""
    emission = emission or {}
    for obj in objects:
        if obj.type != "MESH":
            continue
        for slot in obj.material_slots:
            if slot.material is None:
                continue
            base = slot.material.name.split(".")[0]
            if base not in colors and base not in emission:
                continue
            mat = slot.material.copy()
            bsdf = mat.node_tree.nodes.get("Principled BSDF") if mat.use_nodes else None
            if bsdf is not None:
                if base in colors:
                    bsdf.inputs["Base Color"].default_value = tuple(colors[base][:3]) + (1,)
                if base in emission:
                    bsdf.inputs["Emission"].default_value = \
                        bsdf.inputs["Base Color"].default_value
                    bsdf.inputs["Emission Strength"].default_value = emission[base]
            slot.material = mat


def point_light(location, color, power, radius=0.3):
    light = bpy.data.lights.new("lamp", "POINT")
    light.color = color
    light.energy = power
    light.shadow_soft_size = radius
    obj = bpy.data.objects.new("lamp", light)
    obj.location = location
    bpy.context.scene.collection.objects.link(obj)
    return obj


def spot_light(location, target, color, power, angle=0.9):
    light = bpy.data.lights.new("spot", "SPOT")
    light.color = color
    light.energy = power
    light.spot_size = angle
    light.spot_blend = 0.4
    light.shadow_soft_size = 0.2
    obj = bpy.data.objects.new("spot", light)
    obj.location = Vector(location)
    obj.rotation_euler = (Vector(target) - Vector(location)).to_track_quat("-Z", "Y").to_euler()
    bpy.context.scene.collection.objects.link(obj)
    return obj


def ink_lines(thickness=1.8, color=(0.03, 0.03, 0.05)):
    """Freestyle outlines, as a comic's inked lines."""
    scene = bpy.context.scene
    scene.render.use_freestyle = True
    scene.render.line_thickness_mode = "ABSOLUTE"
    scene.render.line_thickness = thickness
    fs = bpy.context.view_layer.freestyle_settings
    for lineset in list(fs.linesets):
        fs.linesets.remove(lineset)
    lineset = fs.linesets.new("ink")
    lineset.select_by_visibility = True
    lineset.select_silhouette = True
    lineset.select_border = True
    lineset.select_crease = True
    style = bpy.data.linestyles.new("ink")
    style.color = color
    style.thickness = thickness
    lineset.linestyle = style


def save_jpeg(path, img, quality=88):
    """Writes an RGB(A) picture (top row first) as a JPEG through Blender."""
    h, w = img.shape[:2]
    out = bpy.data.images.new("out", w, h, alpha=False)
    flat = np.ones((h, w, 4))
    flat[..., :3] = np.clip(img[..., :3], 0, 1)
    out.pixels = flat[::-1].ravel()
    scene = bpy.context.scene
    scene.render.image_settings.file_format = "JPEG"
    scene.render.image_settings.color_mode = "RGB"
    scene.render.image_settings.quality = quality
    out.save_render(path, scene=scene)
    bpy.data.images.remove(out)
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
