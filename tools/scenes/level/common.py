"""Helpers shared by the level tool's parts: interface placements, texts, buttons, bars and
bindings, meshes and physics, and the writer that keeps number lists on one line."""
import json
import math
import re

PANEL_BG = [0.05, 0.07, 0.12, 0.88]
BUTTON_BG = [0.93, 0.55, 0.12, 1]
BUTTON_ALT = [0.25, 0.32, 0.45, 1]
WHITE = [1, 1, 1, 1]
GOLD = [1, 0.85, 0.3, 1]


def place(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    p = {"type": "RectPlacement", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max or anchor), "position": list(pos), "size": list(size)}
    if pivot is not None:
        p["pivot"] = list(pivot)
    return p


def stretch():
    return place((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def text(name, value, pos=(0, 0), size=(800, 80), font=44, anchor=(0.5, 0.5), color=WHITE,
         align="MiddleCenter", pivot=None):
    return {"name": name, "components": [
        place(anchor, pos, size, pivot),
        {"type": "Text", "text": value, "fontSize": font, "color": color, "alignment": align}]}


def call(operation, argument=None, target="MainCamera", component="GameSetup"):
    b = {"target": {"ref": target}, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def button(name, label, bindings, pos=(0, 0), size=(360, 100), color=BUTTON_BG,
           anchor=(0.5, 0.5), pivot=None, font=40):
    return {"name": name, "components": [
        place(anchor, pos, size, pivot),
        {"type": "Image", "color": color},
        {"type": "Button", "onClick": bindings}],
        "children": [{"name": "Label", "components": [
            stretch(), {"type": "Text", "text": label, "fontSize": font, "color": WHITE}]}]}


def panel(name, children, active=False, size=(1100, 760), extra=None):
    comps = [place((0.5, 0.5), (0, 0), size), {"type": "Image", "color": PANEL_BG}]
    comps += extra or []
    return {"name": name, "active": active, "components": comps, "children": children}


def bar(name, fill_color, pos, size, anchor, pivot, label=None, value=None, font=24):
    """A bar with its dark back, its fill (an Image filled horizontally) and, optionally, a
    caption on its left and a value on its right."""
    children = [
        {"name": "Back", "components": [stretch(), {"type": "Image", "color": [0, 0, 0, 0.55],
                                                     "raycastTarget": False}]},
        {"name": "Fill", "components": [place((0, 0), (4, 4), (-8, -8), anchor_max=(1, 1),
                                              pivot=(0, 0)),
                                        {"type": "Image", "color": fill_color,
                                         "fillMethod": "Horizontal", "raycastTarget": False}]},
    ]
    if label:
        children.append(text("Label", label, pos=(14, 0), size=(size[0] - 28, size[1]),
                             font=font, anchor=(0, 0.5), pivot=(0, 0.5), align="MiddleLeft"))
    if value is not None:
        children.append(text("Value", value, pos=(-14, 0), size=(size[0] - 28, size[1]),
                             font=font + 4, anchor=(1, 0.5), pivot=(1, 0.5),
                             align="MiddleRight"))
    return {"name": name, "components": [place(anchor, pos, size, pivot)], "children": children}


def mesh(kind, color=(1, 1, 1, 1), **extra):
    m = {"type": "MeshRenderer", "mesh": kind, "color": list(color)}
    m.update(extra)
    return m


def model(name, **extra):
    return mesh("model:%s.glb" % name, **extra)


def ref(path, component=None):
    r = {"ref": path}
    if component:
        r["component"] = component
    return r


def obj(name, position=None, yaw=None, components=None, children=None, tag=None, active=None,
        rotation=None, scale=None, comment=None):
    o = {"name": name}
    if comment:
        o["comment"] = comment
    if tag:
        o["tag"] = tag
    if active is False:
        o["active"] = False
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 3) for v in rotation]
    elif yaw is not None and yaw != 0:
        o["rotation"] = [0, round(yaw, 3), 0]
    if scale is not None:
        o["scale"] = list(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def yaw_between(a, b):
    """The yaw (degrees about up, 0 along +Z, 90 along +X) from point a toward point b."""
    return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))


def write(path, doc):
    text_ = json.dumps(doc, indent=1)
    # Keep number lists (positions, colours) on one line.
    text_ = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]",
                   lambda m: "[" + " ".join(m.group(1).split()) + "]", text_)
    with open(path, "w") as f:
        f.write(text_ + "\n")
