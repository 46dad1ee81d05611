"""Shared building blocks for the game's low-poly models (run inside Blender).

Every model is built from scratch in an empty Blender scene, in metres, facing Blender's -Y
(which the glTF exporter turns into +Z, the game's forward), +Z up (the game's +Y), with its
pivot at the centre of the ground it stands on. Static pieces of one node are merged into a
single mesh so the game draws one part per colour, not one per box.

Colours are written as the game shows them: the game's shader uses a material's base colour
as it is, with no gamma step, so the numbers here are screen colours, not linear ones.
"""

import math
import os

import bmesh
import bpy
from mathutils import Euler, Matrix, Vector

# ---------------------------------------------------------------------------------------------
# Scene


def clear_scene():
    """Removes everything a previous model left behind, so every build starts the same way."""
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj, do_unlink=True)
    for pool in (bpy.data.meshes, bpy.data.materials, bpy.data.armatures, bpy.data.actions,
                 bpy.data.images, bpy.data.curves, bpy.data.cameras, bpy.data.lights,
                 bpy.data.textures):
        for item in list(pool):
            pool.remove(item)
    scene = bpy.context.scene
    scene.render.fps = 30
    scene.frame_start = 0
    scene.frame_end = 30


def link(obj):
    bpy.context.scene.collection.objects.link(obj)
    return obj


# ---------------------------------------------------------------------------------------------
# Materials


def rgb(hex_colour):
    """'c0392b' -> (0.75, 0.22, 0.17)."""
    h = hex_colour.lstrip('#')
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mat(name, colour, alpha=1.0, metal=0.0, rough=0.85):
    """The material `name`, made on first use with a plain base colour (hex string or tuple)."""
    found = bpy.data.materials.get(name)
    if found is not None:
        return found
    c = rgb(colour) if isinstance(colour, str) else tuple(colour)
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes['Principled BSDF']
    bsdf.inputs['Base Color'].default_value = (*c, alpha)
    bsdf.inputs['Metallic'].default_value = metal
    bsdf.inputs['Roughness'].default_value = rough
    bsdf.inputs['Specular'].default_value = 0.5
    if alpha < 1.0:
        bsdf.inputs['Alpha'].default_value = alpha
        m.blend_method = 'BLEND'
    m.diffuse_color = (*c, alpha)
    return m


def tex_mat(name, image_path):
    """A material whose base colour is the picture at `image_path` (packed into the model)."""
    found = bpy.data.materials.get(name)
    if found is not None:
        return found
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nodes = m.node_tree.nodes
    bsdf = nodes['Principled BSDF']
    bsdf.inputs['Roughness'].default_value = 0.85
    bsdf.inputs['Specular'].default_value = 0.5
    img = bpy.data.images.load(os.path.abspath(image_path), check_existing=True)
    tex = nodes.new('ShaderNodeTexImage')
    tex.image = img
    tex.interpolation = 'Closest'
    m.node_tree.links.new(tex.outputs['Color'], bsdf.inputs['Base Color'])
    m.diffuse_color = (1, 1, 1, 1)
    return m


# ---------------------------------------------------------------------------------------------
# Geometry


def _matrix(at=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1)):
    """Placement matrix; `rot` in degrees (X, Y, Z Euler)."""
    r = Euler(tuple(math.radians(a) for a in rot), 'XYZ').to_matrix().to_4x4()
    s = Matrix.Diagonal((*scale, 1.0))
    return Matrix.Translation(Vector(at)) @ r @ s


class Part:
    """One mesh node being built out of low-poly pieces.

    Pieces are placed in the coordinates of the model (or of `space`, a matrix giving where the
    node's own frame sits in the model), so a node whose pivot is not the model's origin (a
    wheel, a turning gun) is still modelled where it is seen. `finish` makes the Blender object
    with its origin at `pivot`.
    """

    def __init__(self, name, pivot=(0, 0, 0), uv=False):
        self.name = name
        self.pivot = Vector(pivot)
        self.bm = bmesh.new()
        self.uv = self.bm.loops.layers.uv.new('UVMap') if uv else None
        self.materials = []
        # Skinned parts: new pieces go to vertex group `group` (an index into `groups`).
        self.groups = []
        self.group = None
        self.deform = None

    def use_group(self, name):
        """Pieces added from now on move with the bone `name` (weight 1)."""
        if self.deform is None:
            self.deform = self.bm.verts.layers.deform.verify()
        if name not in self.groups:
            self.groups.append(name)
        self.group = self.groups.index(name)
        return self

    def _slot(self, material):
        if material not in self.materials:
            self.materials.append(material)
        return self.materials.index(material)

    def add_bmesh(self, src, material, smooth=False, uv=None):
        """Copies every face of `src` (model coordinates) into this part with `material`.

        `uv(point, normal)` gives the texture coordinate of a corner when the part has UVs."""
        index = self._slot(material)
        # Blender's primitive operators hand faces back in an order that changes from run to
        # run; copying them in an order of their own coordinates makes every build of a model
        # byte for byte the same.
        def key(v):
            return (round(v.co.x, 5), round(v.co.y, 5), round(v.co.z, 5))

        vmap = {}
        for v in sorted(src.verts, key=key):
            vmap[v] = self.bm.verts.new(v.co)
            if self.group is not None:
                vmap[v][self.deform][self.group] = 1.0
        ordered = []
        for f in src.faces:
            loop = list(f.verts)
            keys = [key(v) for v in loop]
            start = keys.index(min(keys))
            loop = loop[start:] + loop[:start]
            ordered.append((tuple(keys[start:] + keys[:start]), loop))
        ordered.sort(key=lambda item: item[0])
        for _, loop in ordered:
            try:
                nf = self.bm.faces.new([vmap[v] for v in loop])
            except ValueError:
                continue  # a duplicate face: skip it
            nf.material_index = index
            nf.smooth = smooth
            if self.uv is not None:
                nf.normal_update()
                for lp in nf.loops:
                    lp[self.uv].uv = uv(lp.vert.co, nf.normal) if uv else (0.5, 0.5)
        src.free()
        return self

    # -- primitives, each returning self so calls chain ----------------------------------------

    def box(self, size, at, material, rot=(0, 0, 0), bevel=0.0, taper=None, smooth=False,
            uv=None):
        """A box of `size` (x, y, z) centred at `at`. `taper` (sx, sy) shrinks the top face."""
        bm = bmesh.new()
        bmesh.ops.create_cube(bm, size=1.0)
        for v in bm.verts:
            if taper is not None and v.co.z > 0:
                v.co.x *= taper[0]
                v.co.y *= taper[1]
            v.co = Vector((v.co.x * size[0], v.co.y * size[1], v.co.z * size[2]))
        if bevel > 0:
            bmesh.ops.bevel(bm, geom=list(bm.edges), offset=bevel, segments=1, affect='EDGES',
                            profile=0.5, clamp_overlap=True)
        bmesh.ops.transform(bm, matrix=_matrix(at, rot), verts=bm.verts)
        return self.add_bmesh(bm, material, smooth, uv)

    def cyl(self, radius, depth, at, material, axis='Z', n=12, radius2=None, rot=None,
            smooth=False, uv=None, caps=True):
        """A cylinder (or cone with `radius2`) along `axis`, centred at `at`."""
        bm = bmesh.new()
        bmesh.ops.create_cone(bm, cap_ends=caps, cap_tris=False, segments=n, radius1=radius,
                              radius2=radius if radius2 is None else radius2, depth=depth)
        turn = rot if rot is not None else {'X': (0, 90, 0), 'Y': (90, 0, 0), 'Z': (0, 0, 0)}[axis]
        bmesh.ops.transform(bm, matrix=_matrix(at, turn), verts=bm.verts)
        return self.add_bmesh(bm, material, smooth, uv)

    def sphere(self, radius, at, material, scale=(1, 1, 1), seg=8, rings=6, rot=(0, 0, 0),
               smooth=False, uv=None):
        bm = bmesh.new()
        bmesh.ops.create_uvsphere(bm, u_segments=seg, v_segments=rings, radius=radius)
        bmesh.ops.transform(bm, matrix=_matrix(at, rot, scale), verts=bm.verts)
        return self.add_bmesh(bm, material, smooth, uv)

    def ico(self, radius, at, material, scale=(1, 1, 1), subdiv=1, rot=(0, 0, 0), smooth=False):
        bm = bmesh.new()
        bmesh.ops.create_icosphere(bm, subdivisions=subdiv, radius=radius)
        bmesh.ops.transform(bm, matrix=_matrix(at, rot, scale), verts=bm.verts)
        return self.add_bmesh(bm, material, smooth)

    def torus(self, major, minor, at, material, axis='X', n=16, m=6, smooth=False):
        bm = bmesh.new()
        verts = []
        for i in range(n):
            a = 2 * math.pi * i / n
            ring = []
            for j in range(m):
                b = 2 * math.pi * j / m
                r = major + minor * math.cos(b)
                ring.append(bm.verts.new((r * math.cos(a), r * math.sin(a), minor * math.sin(b))))
            verts.append(ring)
        for i in range(n):
            for j in range(m):
                a, b = verts[i][j], verts[(i + 1) % n][j]
                c, d = verts[(i + 1) % n][(j + 1) % m], verts[i][(j + 1) % m]
                bm.faces.new((a, b, c, d))
        turn = {'X': (0, 90, 0), 'Y': (90, 0, 0), 'Z': (0, 0, 0)}[axis]
        bmesh.ops.transform(bm, matrix=_matrix(at, turn), verts=bm.verts)
        return self.add_bmesh(bm, material, smooth)

    def hexa(self, corners, material, uv=None, smooth=False):
        """Eight corners: the bottom four counter-clockwise seen from above, then the top four
        in the same order. Makes wedges, frustums and slanted cabins."""
        bm = bmesh.new()
        v = [bm.verts.new(c) for c in corners]
        for face in ((0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6),
                     (3, 0, 4, 7)):
            bm.faces.new([v[i] for i in face])
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        return self.add_bmesh(bm, material, smooth, uv)

    def prism(self, profile, width, material, x=0.0, uv=None, axis='X', bevel=0.0):
        """A side profile [(y, z), ...] (any winding, may be concave) extruded `width` along X,
        centred on `x`. With axis 'Y' the profile is [(x, z), ...] extruded along Y."""
        bm = bmesh.new()
        pts = list(profile)
        area = sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
                   for i in range(len(pts)))
        if (area < 0) == (axis == 'X'):
            pts.reverse()
        if axis == 'X':
            a = [bm.verts.new((x - width / 2, y, z)) for y, z in pts]
            b = [bm.verts.new((x + width / 2, y, z)) for y, z in pts]
        else:
            a = [bm.verts.new((px, x - width / 2, z)) for px, z in pts]
            b = [bm.verts.new((px, x + width / 2, z)) for px, z in pts]
        caps = [bm.faces.new(a), bm.faces.new(list(reversed(b)))]
        k = len(pts)
        for i in range(k):
            j = (i + 1) % k
            bm.faces.new((a[j], a[i], b[i], b[j]))
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        if bevel > 0:
            # Round off the outline on both sides (a car body's shoulders, say).
            edges = list({e for f in caps for e in f.edges})
            bmesh.ops.bevel(bm, geom=edges, offset=bevel, segments=1, affect='EDGES',
                            profile=0.5, clamp_overlap=True)
        return self.add_bmesh(bm, material, False, uv)

    def loft(self, sections, material, n=8, caps=(True, True), smooth=False, phase=None,
             uv=None):
        """A tube through cross-sections (y, x, z, rx, rz) along Y: an ellipse of radii rx, rz
        centred at (x, y, z), drawn with `n` sides. Fuselages, tanks, tubes."""
        bm = bmesh.new()
        start = math.pi / n if phase is None else phase
        rings = []
        for (y, cx, cz, rx, rz) in sections:
            ring = []
            for i in range(n):
                a = start + 2 * math.pi * i / n
                ring.append(bm.verts.new((cx + rx * math.cos(a), y, cz + rz * math.sin(a))))
            rings.append(ring)
        for r0, r1 in zip(rings, rings[1:]):
            for i in range(n):
                j = (i + 1) % n
                bm.faces.new((r0[i], r0[j], r1[j], r1[i]))
        if caps[0]:
            bm.faces.new(list(reversed(rings[0])))
        if caps[1]:
            bm.faces.new(rings[-1])
        bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-5)
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        return self.add_bmesh(bm, material, smooth, uv)

    def wing(self, root, tip, span, thick, at, material, sweep=0.0, side=1, dihedral=0.0,
             vertical=False):
        """A tapered slab: chord `root` at `at`, chord `tip` at `span` out along +X (or -X with
        side=-1; up +Z when `vertical`), the tip's leading edge `sweep` further back (+Y)."""
        x0, y0, z0 = at
        t = thick / 2
        if vertical:
            c = [(x0 - t, y0 - root / 2, z0), (x0 + t, y0 - root / 2, z0),
                 (x0 + t, y0 + root / 2, z0), (x0 - t, y0 + root / 2, z0)]
            ty = y0 - root / 2 + sweep
            top = [(x0 - t * 0.5, ty, z0 + span), (x0 + t * 0.5, ty, z0 + span),
                   (x0 + t * 0.5, ty + tip, z0 + span), (x0 - t * 0.5, ty + tip, z0 + span)]
            return self.hexa(c + top, material)
        xt = x0 + side * span
        zt = z0 + dihedral
        ty = y0 - root / 2 + sweep
        a = [(x0, y0 - root / 2, z0 - t), (x0, y0 + root / 2, z0 - t),
             (xt, ty + tip, zt - t * 0.6), (xt, ty, zt - t * 0.6)]
        b = [(x0, y0 - root / 2, z0 + t), (x0, y0 + root / 2, z0 + t),
             (xt, ty + tip, zt + t * 0.6), (xt, ty, zt + t * 0.6)]
        if side < 0:
            a = [a[1], a[0], a[3], a[2]]
            b = [b[1], b[0], b[3], b[2]]
        return self.hexa(a + b, material)

    def panel(self, corners, material, u=(0.0, 1.0), v=(0.0, 1.0), lift=0.008):
        """A flat quad on the face with `corners` (a, b, c, d in order, outward winding),
        covering the (u, v) range of it and raised `lift` off it: windows, lights, signs."""
        a, b, c, d = (Vector(p) for p in corners)
        n = (b - a).cross(d - a).normalized()

        def at(s, t):
            return a.lerp(b, s).lerp(d.lerp(c, s), t) + n * lift

        bm = bmesh.new()
        q = [bm.verts.new(at(s, t)) for s, t in ((u[0], v[0]), (u[1], v[0]), (u[1], v[1]),
                                                   (u[0], v[1]))]
        bm.faces.new(q)
        return self.add_bmesh(bm, material)

    def text(self, string, size, at, material, rot=(90, 0, 0), depth=0.02, align='CENTER'):
        """Flat lettering (Blender's built-in font), standing up and readable from -Y."""
        curve = bpy.data.curves.new('text', type='FONT')
        curve.body = string
        curve.size = size
        curve.extrude = depth / 2
        curve.resolution_u = 1
        curve.align_x = align
        curve.align_y = 'CENTER'
        obj = bpy.data.objects.new('text', curve)
        link(obj)
        dg = bpy.context.evaluated_depsgraph_get()
        me = obj.evaluated_get(dg).to_mesh()
        bm = bmesh.new()
        bm.from_mesh(me)
        obj.evaluated_get(dg).to_mesh_clear()
        bpy.data.objects.remove(obj, do_unlink=True)
        bpy.data.curves.remove(curve)
        bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-4)
        bmesh.ops.transform(bm, matrix=_matrix(at, rot), verts=bm.verts)
        return self.add_bmesh(bm, material)

    def mirror_x(self):
        """Adds the mirror image (across X = pivot.x) of everything so far."""
        src = self.bm.copy()
        for v in src.verts:
            v.co.x = 2 * self.pivot.x - v.co.x
        for f in src.faces:
            f.normal_flip()
        uv_src = src.loops.layers.uv.get('UVMap') if self.uv is not None else None
        vmap = {v: self.bm.verts.new(v.co) for v in src.verts}
        for f in src.faces:
            nf = self.bm.faces.new([vmap[v] for v in f.verts])
            nf.material_index = f.material_index
            nf.smooth = f.smooth
            if uv_src is not None:
                for lo, ls in zip(nf.loops, f.loops):
                    lo[self.uv].uv = ls[uv_src].uv
        src.free()
        return self

    def transform(self, matrix):
        """Moves everything built so far (model coordinates)."""
        bmesh.ops.transform(self.bm, matrix=matrix, verts=self.bm.verts)
        return self

    def triangles(self):
        return sum(len(f.verts) - 2 for f in self.bm.faces)

    def finish(self, parent=None):
        """The Blender object, with its origin at the pivot, under `parent` (an object whose
        origin is where the model's coordinates put it, without rotation)."""
        bmesh.ops.remove_doubles(self.bm, verts=self.bm.verts, dist=1e-5)
        bmesh.ops.translate(self.bm, vec=-self.pivot, verts=self.bm.verts)
        me = bpy.data.meshes.new(self.name)
        self.bm.to_mesh(me)
        self.bm.free()
        for m in self.materials:
            me.materials.append(m)
        obj = bpy.data.objects.new(self.name, me)
        link(obj)
        for g in self.groups:
            obj.vertex_groups.new(name=g)
        place(obj, self.pivot, parent)
        return obj


def place(obj, at, parent=None):
    """Puts `obj` at model position `at` under `parent` (parents carry no rotation)."""
    at = Vector(at)
    if parent is not None:
        obj.parent = parent
        obj.location = at - parent_world(parent)
    else:
        obj.location = at


def parent_world(obj):
    p = Vector((0, 0, 0))
    while obj is not None:
        p += obj.location
        obj = obj.parent
    return p


def empty(name, at=(0, 0, 0), parent=None):
    """A named node with no mesh: a mount point, a muzzle, a pivot."""
    obj = bpy.data.objects.new(name, None)
    obj.empty_display_size = 0.1
    link(obj)
    place(obj, at, parent)
    return obj


def root(name):
    """The model's top node, at the ground centre."""
    return empty(name)


# ---------------------------------------------------------------------------------------------
# Export


def count_triangles():
    total = 0
    for obj in bpy.context.scene.objects:
        if obj.type == 'MESH':
            total += sum(len(p.vertices) - 2 for p in obj.data.polygons)
    return total


def export_glb(path, animations=False):
    """Writes the whole scene as binary glTF with the settings every model of the game uses."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    textured = any(m.node_tree is not None and any(n.type == 'TEX_IMAGE' for n in m.node_tree.nodes)
                   for m in bpy.data.materials)
    bpy.ops.export_scene.gltf(
        filepath=path,
        check_existing=False,
        export_format='GLB',
        export_yup=True,
        export_apply=True,
        export_texcoords=textured,
        export_normals=True,
        export_colors=False,
        export_materials='EXPORT',
        export_image_format='AUTO',
        export_cameras=False,
        export_lights=False,
        export_extras=False,
        export_animations=animations,
        export_frame_range=False,
        export_force_sampling=True,
        export_nla_strips=True,
        export_anim_single_armature=True,
        export_reset_pose_bones=True,
        export_optimize_animation_size=True,
        export_skins=animations,
        export_morph=False,
        use_selection=False,
    )


# ---------------------------------------------------------------------------------------------
# Model list


class Model:
    """One model file: how to build it and what the README says about it.

    `parts` maps a file suffix to the nodes of one moving piece (four wheels, say): the first
    one's subtree is also written alone (pivot at that node, no rotation) as NAME_SUFFIX.glb,
    and the model without all of them as NAME_body.glb, for scenes that give each moving piece
    its own object. `front` names a node that must end up ahead of the pivot
    (+Z in the game) and `ground` says the pivot is on the ground (lowest point at 0)."""

    def __init__(self, name, build, about, parts=None, front=None, ground=True, clips=False,
                 nodes_about=None):
        self.name = name
        self.build = build
        self.about = about
        self.parts = {k: [v] if isinstance(v, str) else list(v) for k, v in (parts or {}).items()}
        self.front = front
        self.ground = ground
        self.clips = clips
        self.nodes_about = nodes_about or {}
