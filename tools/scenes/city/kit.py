"""The model kit of the cities: which models of content/models stand in the streets, the
colliders that match their footprints (sizes from content/models/README.md, in the game's
frame: front +Z, pivot on the ground) and small builders for scene objects.

Colliders of the scenery sit on the "World" layer; what vehicles and walkers stand on sits on
"Ground" (content/physics/layers.json).
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
MODELS_DIR = os.path.join(ROOT, "content", "models")


class Model:
    """A model of the kit.

    `boxes`: colliders as (centre, size) in the model's frame; `width`, `front`, `back`: the
    footprint a frontage places (across X, how far the ground floor reaches ahead of and behind
    the pivot) for buildings that line a street; `triangles`: as the README lists them, for the
    city's counts."""

    def __init__(self, name, triangles, boxes, width=0.0, front=0.0, back=0.0, height=0.0):
        self.name = name
        self.mesh = "model:%s.glb" % name
        self.triangles = triangles
        self.boxes = boxes
        self.width = width
        self.front = front
        self.back = back
        self.height = height

    @property
    def depth(self):
        return self.front + self.back


MODELS = {m.name: m for m in [
    # Buildings that line the streets: fronts on the pavement's edge.
    Model("building_office", 492, [((0, 20, 0), (12.6, 40, 12.6))], 12.6, 6.3, 6.3, 46.4),
    Model("building_shops", 1228, [((0, 4.3, 0), (18.4, 8.6, 10.4))], 18.4, 5.2, 5.2, 8.6),
    Model("building_apartment", 1180, [((0, 9.8, 0), (12.3, 19.6, 10.3))], 12.3, 5.15, 5.15,
          22.3),
    # The loading dock in front is part of the footprint (0.9 m high: nothing drives up it).
    Model("building_warehouse", 1020, [((0, 5.5, -0.1), (24.6, 11, 16.6)),
                                       ((0, 0.45, 9.6), (22, 0.9, 3.0))], 24.6, 11.05, 8.4, 11),
    # The club's canopy posts stand 8 m out; the carpet under them is walked on.
    Model("building_club", 736, [((0, 4.75, 0), (14.4, 9.5, 12.4)),
                                 ((-2.55, 1.55, 8.05), (0.3, 3.1, 0.3)),
                                 ((2.55, 1.55, 8.05), (0.3, 3.1, 0.3))], 14.4, 8.2, 6.2, 10.7),
    Model("landmark_tower", 660, [((0, 0.6, 0), (17, 1.2, 17)), ((0, 3.5, 0), (12, 7, 12)),
                                  ((0, 52, 0), (5.6, 104, 5.6))], 18.5, 9, 9, 104.6),
    # The crane's four legs on their bogies; trucks drive between them.
    Model("dock_crane", 528, [((sx * 8, 13, sz * 6), (1.4, 26, 2.4))
                              for sx in (-1, 1) for sz in (-1, 1)], 17.4, 7.2, 7.2, 44.3),
    Model("container", 744, [((0, 1.3, 0), (2.56, 2.6, 12.3))], 2.56, 6.15, 6.15, 2.6),
    Model("container_red", 744, [((0, 1.3, 0), (2.56, 2.6, 12.3))], 2.56, 6.15, 6.15, 2.6),
    Model("container_blue", 744, [((0, 1.3, 0), (2.56, 2.6, 12.3))], 2.56, 6.15, 6.15, 2.6),
    # Street furniture: a pole's or trunk's foot is what a bike hits.
    Model("crate", 204, [((0, 0.5, 0), (1, 1, 1))], 1, 0.5, 0.5, 1),
    Model("street_lamp", 76, [((0, 3, 0), (0.36, 6, 0.36))], 0.36, 0.18, 0.18, 6.05),
    Model("tree", 116, [((0, 1.2, 0), (0.5, 2.4, 0.5))], 0.5, 0.25, 0.25, 5.4),
    Model("palm", 772, [((0, 1.5, 0), (0.5, 3, 0.5))], 0.5, 0.25, 0.25, 8.1),
    Model("spin_sign", 596, [((0, 2.2, 0), (0.5, 4.4, 0.5))], 0.5, 0.25, 0.25, 6.05),
    Model("barrier", 292, [((0, 0.6, 0), (2.2, 1.2, 0.7))], 2.2, 0.36, 0.36, 1.24),
    Model("roadblock", 136, [((0, 0.41, 0), (2.4, 0.82, 0.64))], 2.4, 0.32, 0.32, 0.82),
    Model("traffic_cone", 136, [], 0.42, 0.21, 0.21, 0.71),
    # The sign's post and its turning board, for a sign whose board spins on its own object.
    Model("spin_sign_body", 76, [((0, 2.2, 0), (0.5, 4.4, 0.5))], 0.5, 0.25, 0.25, 4.35),
    Model("spin_sign_spinner", 520, [], 3.4, 0.2, 0.2, 1.7),
]}

# Triangles of the primitives as the renderer makes them (Primitives.cpp).
PRIMITIVE_TRIANGLES = {"box": 12, "plane": 2, "cylinder": 80, "sphere": 480, "capsule": 520}


def r3(v):
    """Coordinates rounded to the millimetre: the files stay short and stable."""
    return [round(float(x), 3) + 0.0 for x in v]


def mesh(kind, color=None, texture=None, tiling=None, shadows=True, receive=True):
    m = {"type": "MeshRenderer", "mesh": kind}
    if color is not None:
        m["color"] = [round(float(c), 3) for c in color]
    if texture:
        m["texture"] = texture
    if tiling:
        m["tiling"] = [round(float(t), 3) for t in tiling]
    if not shadows:
        m["castShadows"] = False
    if not receive:
        m["receiveShadows"] = False
    return m


def box_collider(size, center=(0, 0, 0), layer="World"):
    c = {"type": "BoxCollider", "size": r3(size), "layer": layer}
    if any(abs(v) > 1e-9 for v in center):
        c["center"] = r3(center)
    return c


def obj(name, position=(0, 0, 0), yaw=0.0, scale=None, components=None, children=None,
        rotation=None):
    o = {"name": name}
    if any(abs(v) > 1e-9 for v in position):
        o["position"] = r3(position)
    if rotation is not None:
        o["rotation"] = r3(rotation)
    elif abs(yaw) > 1e-9:
        o["rotation"] = [0, round(yaw % 360.0, 3), 0]
    if scale is not None:
        o["scale"] = r3(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def model_object(name, model, position, yaw=0.0, color=None, scale=None, shadows=True,
                 colliders=True):
    """A model standing at `position` (its pivot), turned by `yaw`, with its colliders."""
    m = MODELS[model]
    comps = [mesh(m.mesh, color, shadows=shadows)]
    children = []
    if colliders:
        boxes = m.boxes
        if boxes:
            comps.append(box_collider(boxes[0][1], boxes[0][0]))
        # Further boxes on the same object: a collider component each.
        for centre, size in boxes[1:]:
            comps.append(box_collider(size, centre))
    return obj(name, position, yaw, scale, comps, children or None)


def footprint_boxes(model, position, yaw, scale=None):
    """The model's colliders as ground rectangles (centre, size across, size along, yaw)."""
    m = MODELS[model]
    sx = scale[0] if scale else 1.0
    sz = scale[2] if scale else 1.0
    out = []
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    for centre, size in m.boxes:
        lx, lz = centre[0] * sx, centre[2] * sz
        wx = position[0] + lx * c + lz * s
        wz = position[2] - lx * s + lz * c
        out.append(((wx, wz), (size[0] * sx, size[2] * sz), yaw))
    return out
