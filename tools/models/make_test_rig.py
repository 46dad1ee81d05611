#!/usr/bin/env python3
"""Writes the small skinned test models of the animation tests, shaped the way Blender's glTF
exporter writes a rigged character, so that what loads here loads from Blender too:

- an "Armature" node that holds the bone nodes and the skinned mesh node side by side, nodes
  listed children first (as Blender lists them), joints that are plain nodes with their rest
  placement, inverse bind matrices that include the armature's own offset;
- JOINTS_0 as unsigned bytes (unsigned shorts in the big chain), WEIGHTS_0 as floats, one animation per action named after it, channels for translation, rotation and
  scale with LINEAR, STEP and CUBICSPLINE samplers sharing their key-time accessors;
- a prop mesh parented to a bone without a skin of its own (it must follow the bone).

Files (under tests/scenes/anim/models unless --out says otherwise):
  arm.gltf      a two-bone arm (UpperArm, Forearm, Hand) with the clips "idle" (2 s), "walk"
                (1 s) and "shoot" (0.5 s); upper arm red, forearm blue, the gun on the hand yellow
  arm.glb       the same model as a binary .glb (Blender's default)
  big_skin.gltf a chain of 70 bones: more joints than the renderer bends
  prop.gltf     a plain box without animations or skins
  character.glb a 21-bone figure with "idle", "walk", "back", "left" and "right" (1 s each,
                rotations sampled every frame at 30 fps as Blender bakes them) for the
                animation benchmark's crowd

Standard library only: python3 tools/models/make_test_rig.py [--out DIR]
"""
import argparse
import base64
import json
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "..", "tests", "scenes", "anim", "models")

FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125


class Buffer:
    """One binary buffer with a buffer view and an accessor per array, 4-byte aligned."""

    def __init__(self, gltf):
        self.gltf = gltf
        self.blob = bytearray()
        gltf.setdefault("bufferViews", [])
        gltf.setdefault("accessors", [])

    def add(self, fmt, component, kind, rows, minmax=False, target=None):
        while len(self.blob) % 4:
            self.blob.append(0)
        start = len(self.blob)
        for row in rows:
            self.blob.extend(struct.pack("<" + fmt * len(row), *row))
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.blob) - start}
        if target:
            view["target"] = target
        self.gltf["bufferViews"].append(view)
        acc = {"bufferView": len(self.gltf["bufferViews"]) - 1, "componentType": component,
               "count": len(rows), "type": kind}
        if minmax:
            acc["min"] = [min(r[i] for r in rows) for i in range(len(rows[0]))]
            acc["max"] = [max(r[i] for r in rows) for i in range(len(rows[0]))]
        self.gltf["accessors"].append(acc)
        return len(self.gltf["accessors"]) - 1

    def floats(self, kind, rows, minmax=False, target=None):
        return self.add("f", FLOAT, kind, rows, minmax, target)


def quat_axis(axis, degrees):
    """glTF quaternion (x, y, z, w) turning `degrees` about a unit axis."""
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def translation(t):
    m = [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0]
    m[12], m[13], m[14] = t
    return m


def inverse_translation(t):
    return translation((-t[0], -t[1], -t[2]))


def box_faces(x0, x1, y0, y1, z0, z1):
    """The six faces of a box as (normal, four corners counter-clockwise seen from outside)."""
    return [
        ((1, 0, 0), [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)]),
        ((-1, 0, 0), [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)]),
        ((0, 1, 0), [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)]),
        ((0, -1, 0), [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)]),
        ((0, 0, 1), [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]),
        ((0, 0, -1), [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)]),
    ]


def column(rings, half, weigh):
    """A square column through the given heights, flat-shaded; weigh(y) gives its joint weights
    as ((joint, weight), ...). Returns positions, normals, joints, weights and indices."""
    pos, nor, jnt, wgt, idx = [], [], [], [], []

    def quad(normal, corners):
        base = len(pos)
        for c in corners:
            pos.append(c)
            nor.append(normal)
            pairs = list(weigh(c[1]))[:4]
            while len(pairs) < 4:
                pairs.append((0, 0.0))
            jnt.append(tuple(p[0] for p in pairs))
            wgt.append(tuple(p[1] for p in pairs))
        idx.extend([base, base + 1, base + 2, base, base + 2, base + 3])

    for y0, y1 in zip(rings, rings[1:]):
        for normal, corners in box_faces(-half, half, y0, y1, -half, half):
            if normal[1] == 0:
                quad(normal, corners)
    for normal, corners in box_faces(-half, half, rings[0], rings[-1], -half, half):
        if normal[1] != 0:
            quad(normal, corners)
    return pos, nor, jnt, wgt, idx


def primitive(buf, mesh_data, material, skinned=True, joint_type=UBYTE):
    pos, nor, jnt, wgt, idx = mesh_data
    attributes = {
        "POSITION": buf.floats("VEC3", pos, minmax=True, target=34962),
        "NORMAL": buf.floats("VEC3", nor, target=34962),
    }
    if skinned:
        fmt = "B" if joint_type == UBYTE else "H"
        attributes["JOINTS_0"] = buf.add(fmt, joint_type, "VEC4", jnt, target=34962)
        attributes["WEIGHTS_0"] = buf.floats("VEC4", wgt, target=34962)
    indices = buf.add("H", USHORT, "SCALAR", [(i,) for i in idx], target=34963)
    return {"attributes": attributes, "indices": indices, "material": material}


def material(name, rgba):
    return {"name": name, "pbrMetallicRoughness": {"baseColorFactor": list(rgba),
                                                   "metallicFactor": 0, "roughnessFactor": 1}}


def new_gltf():
    return {"asset": {"version": "2.0", "generator": "make_test_rig.py (Blender-shaped)"},
            "scene": 0}


def arm():
    g = new_gltf()
    buf = Buffer(g)
    armature_offset = (0.0, 0.25, 0.0)
    # Blender lists children before their parents; the armature comes last.
    g["nodes"] = [
        {"name": "Gun", "mesh": 1, "translation": [0, 0, 0.15]},        # 0, on the hand
        {"name": "Hand", "translation": [0, 1, 0], "children": [0]},     # 1
        {"name": "Forearm", "translation": [0, 1, 0], "children": [1]},  # 2
        {"name": "UpperArm", "children": [2]},                           # 3
        {"name": "Body", "mesh": 0, "skin": 0},                          # 4
        {"name": "Armature", "translation": list(armature_offset), "children": [3, 4]},  # 5
    ]
    g["scenes"] = [{"name": "Scene", "nodes": [5]}]
    g["materials"] = [material("Red", (0.85, 0.1, 0.08, 1)), material("Blue", (0.1, 0.2, 0.9, 1)),
                      material("Yellow", (0.95, 0.85, 0.1, 1))]

    def upper(y):
        return [(0, 1.0)] if y < 0.95 else [(0, 0.5), (1, 0.5)]

    def fore(y):
        return [(0, 0.5), (1, 0.5)] if y < 1.05 else [(1, 1.0)]

    g["meshes"] = [
        {"name": "Body", "primitives": [
            primitive(buf, column([0, 0.5, 0.9, 1.0], 0.15, upper), 0),
            primitive(buf, column([1.0, 1.1, 1.5, 2.0], 0.15, fore), 1)]},
        {"name": "Gun", "primitives": [
            primitive(buf, column([-0.06, 0.06], 0.06, lambda y: []), 2, skinned=False)]},
    ]
    # Bind places of the joints in the model (the armature's offset included), and of the mesh.
    binds = [(0, 0.25, 0), (0, 1.25, 0), (0, 2.25, 0)]
    mesh_world = armature_offset
    # inverse(joint) * mesh world: both are translations here.
    ibm = [translation(tuple(m - j for m, j in zip(mesh_world, t))) for t in binds]
    g["skins"] = [{"name": "Armature", "joints": [3, 2, 1],
                   "inverseBindMatrices": buf.floats("MAT4", ibm)}]

    x = (1, 0, 0)
    z = (0, 0, 1)
    anims = []

    def sampler_set(samplers, times_acc, values, kind, interpolation="LINEAR"):
        samplers.append({"input": times_acc, "interpolation": interpolation,
                         "output": buf.floats(kind, values)})
        return len(samplers) - 1

    # idle: 2 s, the whole arm sways 10 degrees about Z and back.
    s = []
    t_idle = buf.floats("SCALAR", [(0.0,), (1.0,), (2.0,)], minmax=True)
    ch = [{"sampler": sampler_set(s, t_idle, [quat_axis(z, 0), quat_axis(z, 10), quat_axis(z, 0)],
                                  "VEC4"), "target": {"node": 3, "path": "rotation"}}]
    anims.append({"name": "idle", "channels": ch, "samplers": s})

    # walk: 1 s, the upper arm swings +-30 degrees about X, the forearm bends 20 degrees, the
    # armature bobs up 5 cm at the middle and its scale holds (a STEP channel).
    s = []
    t_walk = buf.floats("SCALAR", [(0.0,), (0.25,), (0.5,), (0.75,), (1.0,)], minmax=True)
    t_walk3 = buf.floats("SCALAR", [(0.0,), (0.5,), (1.0,)], minmax=True)
    ch = [
        {"sampler": sampler_set(s, t_walk, [quat_axis(x, a) for a in (0, 30, 0, -30, 0)], "VEC4"),
         "target": {"node": 3, "path": "rotation"}},
        {"sampler": sampler_set(s, t_walk3, [quat_axis(x, a) for a in (0, 20, 0)], "VEC4"),
         "target": {"node": 2, "path": "rotation"}},
        {"sampler": sampler_set(s, t_walk3, [(0, 0.25, 0), (0, 0.30, 0), (0, 0.25, 0)], "VEC3"),
         "target": {"node": 5, "path": "translation"}},
        {"sampler": sampler_set(s, t_walk3, [(1, 1, 1)] * 3, "VEC3", "STEP"),
         "target": {"node": 5, "path": "scale"}},
    ]
    anims.append({"name": "walk", "channels": ch, "samplers": s})

    # shoot: 0.5 s, the forearm comes up to point forward (+Z) at 0.25 s and goes back down;
    # the hand kicks back 10 cm along the forearm on a cubic spline with flat tangents.
    s = []
    t_shoot = buf.floats("SCALAR", [(0.0,), (0.25,), (0.5,)], minmax=True)
    zero = (0, 0, 0)
    ch = [
        {"sampler": sampler_set(s, t_shoot, [quat_axis(x, a) for a in (0, 90, 0)], "VEC4"),
         "target": {"node": 2, "path": "rotation"}},
        {"sampler": sampler_set(s, t_shoot, [zero, (0, 1, 0), zero, zero, (0, 0.9, 0), zero,
                                             zero, (0, 1, 0), zero], "VEC3", "CUBICSPLINE"),
         "target": {"node": 1, "path": "translation"}},
    ]
    anims.append({"name": "shoot", "channels": ch, "samplers": s})
    g["animations"] = anims
    return g, buf


def big_skin(bones=70):
    g = new_gltf()
    buf = Buffer(g)
    seg = 0.05
    nodes = []
    for i in range(bones):
        n = {"name": "Bone%02d" % i, "translation": [0, 0 if i == 0 else seg, 0]}
        if i + 1 < bones:
            n["children"] = [i + 1]
        nodes.append(n)
    nodes.append({"name": "Chain", "mesh": 0, "skin": 0})
    nodes.append({"name": "Armature", "children": [0, bones]})
    g["nodes"] = nodes
    g["scenes"] = [{"nodes": [bones + 1]}]
    g["materials"] = [material("Grey", (0.6, 0.6, 0.6, 1))]
    rings = [i * seg for i in range(bones + 1)]

    def weigh(y):
        return [(min(int(y / seg + 1e-6), bones - 1), 1.0)]

    g["meshes"] = [{"name": "Chain",
                    "primitives": [primitive(buf, column(rings, 0.05, weigh), 0,
                                             joint_type=USHORT)]}]
    ibm = [inverse_translation((0, i * seg, 0)) for i in range(bones)]
    g["skins"] = [{"name": "Chain", "joints": list(range(bones)),
                   "inverseBindMatrices": buf.floats("MAT4", ibm)}]
    t = buf.floats("SCALAR", [(0.0,), (1.0,)], minmax=True)
    g["animations"] = [{"name": "wave", "channels": [
        {"sampler": 0, "target": {"node": 0, "path": "rotation"}}], "samplers": [
        {"input": t, "output": buf.floats("VEC4", [quat_axis((0, 0, 1), 0),
                                                   quat_axis((0, 0, 1), 20)])}]}]
    return g, buf


def prop():
    g = new_gltf()
    buf = Buffer(g)
    g["nodes"] = [{"name": "Crate", "mesh": 0}]
    g["scenes"] = [{"nodes": [0]}]
    g["materials"] = [material("Wood", (0.6, 0.4, 0.2, 1))]
    g["meshes"] = [{"name": "Crate", "primitives": [
        primitive(buf, column([0, 1], 0.5, lambda y: []), 0, skinned=False)]}]
    return g, buf


# Bones of the figure: name, parent, head offset from the parent's head, and how it swings in
# each clip (axis, amplitude in degrees, phase in turns); the swing is a sine over the clip.
FIGURE = [
    ("Hips", None, (0, 1.0, 0)), ("Spine", "Hips", (0, 0.15, 0)), ("Chest", "Spine", (0, 0.15, 0)),
    ("Neck", "Chest", (0, 0.2, 0)), ("Head", "Neck", (0, 0.1, 0)),
    ("ShoulderL", "Chest", (0.1, 0.15, 0)), ("UpperArmL", "ShoulderL", (0.1, 0, 0)),
    ("LowerArmL", "UpperArmL", (0.25, 0, 0)), ("HandL", "LowerArmL", (0.22, 0, 0)),
    ("ShoulderR", "Chest", (-0.1, 0.15, 0)), ("UpperArmR", "ShoulderR", (-0.1, 0, 0)),
    ("LowerArmR", "UpperArmR", (-0.25, 0, 0)), ("HandR", "LowerArmR", (-0.22, 0, 0)),
    ("UpperLegL", "Hips", (0.1, -0.05, 0)), ("LowerLegL", "UpperLegL", (0, -0.45, 0)),
    ("FootL", "LowerLegL", (0, -0.45, 0)), ("ToeL", "FootL", (0, -0.05, 0.12)),
    ("UpperLegR", "Hips", (-0.1, -0.05, 0)), ("LowerLegR", "UpperLegR", (0, -0.45, 0)),
    ("FootR", "LowerLegR", (0, -0.45, 0)), ("ToeR", "FootR", (0, -0.05, 0.12)),
]
CLIPS = {  # clip: (axis of the leg and arm swing, amplitude)
    "idle": ((1, 0, 0), 3), "walk": ((1, 0, 0), 30), "back": ((1, 0, 0), -25),
    "left": ((0, 0, 1), 20), "right": ((0, 0, 1), -20),
}


def character():
    g = new_gltf()
    buf = Buffer(g)
    names = [b[0] for b in FIGURE]
    heads = {}
    for name, parent, offset in FIGURE:
        base = heads[parent] if parent else (0, 0, 0)
        heads[name] = tuple(a + b for a, b in zip(base, offset))
    nodes = []
    for name, parent, offset in FIGURE:
        n = {"name": name, "translation": list(offset)}
        kids = [names.index(c[0]) for c in FIGURE if c[1] == name]
        if kids:
            n["children"] = kids
        nodes.append(n)
    body = len(nodes)
    nodes.append({"name": "Figure", "mesh": 0, "skin": 0})
    nodes.append({"name": "Armature", "children": [0, body]})
    g["nodes"] = nodes
    g["scenes"] = [{"nodes": [body + 1]}]
    g["materials"] = [material("Skin", (0.8, 0.6, 0.45, 1))]

    # One box per bone, from its head to its first child's (or a short stub), bound to it.
    pos, nor, jnt, wgt, idx = [], [], [], [], []
    for j, (name, parent, offset) in enumerate(FIGURE):
        kids = [c for c in FIGURE if c[1] == name]
        a = heads[name]
        b = heads[kids[0][0]] if kids else tuple(h + 0.1 * o for h, o in zip(a, offset))
        lo = [min(a[i], b[i]) - 0.05 for i in range(3)]
        hi = [max(a[i], b[i]) + 0.05 for i in range(3)]
        for normal, corners in box_faces(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]):
            base = len(pos)
            for c in corners:
                pos.append(c)
                nor.append(normal)
                jnt.append((j, 0, 0, 0))
                wgt.append((1.0, 0, 0, 0))
            idx.extend([base, base + 1, base + 2, base, base + 2, base + 3])
    g["meshes"] = [{"name": "Figure", "primitives": [
        primitive(buf, (pos, nor, jnt, wgt, idx), 0)]}]
    g["skins"] = [{"name": "Armature", "joints": list(range(len(FIGURE))),
                   "inverseBindMatrices": buf.floats("MAT4", [inverse_translation(heads[n])
                                                              for n in names])}]
    frames = [(f / 30.0,) for f in range(31)]
    t_frames = buf.floats("SCALAR", frames, minmax=True)
    t_ends = buf.floats("SCALAR", [(0.0,), (1.0,)], minmax=True)
    anims = []
    for clip, (axis, amplitude) in CLIPS.items():
        samplers, channels = [], []
        for j, (name, parent, offset) in enumerate(FIGURE):
            side = 1 if name.endswith("L") else -1 if name.endswith("R") else 0
            limb = "Leg" in name or "Arm" in name
            swing = amplitude * (side if limb else 0.2)
            keys = [quat_axis(axis, swing * math.sin(2 * math.pi * f[0] + 0.3 * j))
                    for f in frames]
            samplers.append({"input": t_frames, "output": buf.floats("VEC4", keys)})
            channels.append({"sampler": len(samplers) - 1,
                             "target": {"node": j, "path": "rotation"}})
            for path, value in (("translation", offset), ("scale", (1, 1, 1))):
                samplers.append({"input": t_ends, "output": buf.floats("VEC3", [value, value])})
                channels.append({"sampler": len(samplers) - 1,
                                 "target": {"node": j, "path": path}})
        anims.append({"name": clip, "channels": channels, "samplers": samplers})
    g["animations"] = anims
    return g, buf


def write_gltf(path, g, buf):
    g["buffers"] = [{"byteLength": len(buf.blob), "uri": "data:application/octet-stream;base64," +
                     base64.b64encode(bytes(buf.blob)).decode("ascii")}]
    with open(path, "w") as f:
        json.dump(g, f, indent=1)
        f.write("\n")


def write_glb(path, g, buf):
    g = dict(g)
    g["buffers"] = [{"byteLength": len(buf.blob)}]
    text = json.dumps(g, separators=(",", ":")).encode("utf-8")
    text += b" " * (-len(text) % 4)
    blob = bytes(buf.blob) + b"\0" * (-len(buf.blob) % 4)
    total = 12 + 8 + len(text) + 8 + len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, total))
        f.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
        f.write(struct.pack("<II", len(blob), 0x004E4942) + blob)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="folder to write the models into")
    out = os.path.abspath(parser.parse_args().out)
    os.makedirs(out, exist_ok=True)
    g, buf = arm()
    write_gltf(os.path.join(out, "arm.gltf"), g, buf)
    write_glb(os.path.join(out, "arm.glb"), g, buf)
    write_gltf(os.path.join(out, "big_skin.gltf"), *big_skin())
    write_gltf(os.path.join(out, "prop.gltf"), *prop())
    write_glb(os.path.join(out, "character.glb"), *character())
    print("wrote arm.gltf, arm.glb, big_skin.gltf, prop.gltf, character.glb to " + out)


if __name__ == "__main__":
    main()
