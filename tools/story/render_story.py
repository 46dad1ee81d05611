"""Renders the story board's comic panels, one or two per level position, under
content/textures/story/ (storyK_N.jpg: level position K, picture N).

    blender -b -P tools/story/render_story.py               # every panel
    blender -b -P tools/story/render_story.py -- 3_2 --fast # one panel, quickly, for looking

Each panel is a small scene of the game's own models (content/models), rendered by Cycles on
the CPU with Freestyle ink lines, laid over a painted sky and finished as a comic panel: a
little more colour, halftone dots in the shadows, a white gutter with a black frame and a
yellow caption box naming the place. The same script gives the same pictures on every run.

Stories by level position: 1 the club district, 2 the arrest downtown, 3 the sea port, 4 the
docks and the industrial zone, 5 the city tower.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "sprites"))

import numpy as np  # noqa: E402

import blendkit as bk  # noqa: E402
import raster as r  # noqa: E402

OUT = os.path.join(bk.ROOT, "content", "textures", "story")
W, H = 1280, 720

# The detective's suit: the gunman model in police navy with a gold band on the hat.
COP = {"Jacket": (0.10, 0.16, 0.36), "Trousers": (0.09, 0.13, 0.28), "Hat": (0.08, 0.12, 0.26),
       "HatBand": (0.92, 0.74, 0.22), "Tie": (0.10, 0.14, 0.30)}


def deg(a):
    return math.radians(a)


def person(model, location, facing_deg, pose, colors=None):
    objs = bk.import_model(model, location, deg(facing_deg), pose=pose)
    if colors:
        bk.recolor(objs, colors)
    return objs


def ground(color, size=400):
    return bk.block("ground", (size, size, 0.02), (0, 0, -0.02), color)


def road(x, y, length, width, along_x=True):
    if along_x:
        bk.block("road", (length, width, 0.02), (x, y, 0), (0.13, 0.13, 0.15))
        for i in range(int(length // 6)):
            bk.block("stripe", (2.5, 0.18, 0.025), (x - length / 2 + 3 + i * 6, y, 0),
                     (0.95, 0.85, 0.45))
    else:
        bk.block("road", (width, length, 0.02), (x, y, 0), (0.13, 0.13, 0.15))
        for i in range(int(length // 6)):
            bk.block("stripe", (0.18, 2.5, 0.025), (x, y - length / 2 + 3 + i * 6, 0),
                     (0.95, 0.85, 0.45))


def street_lamp(location, facing_deg, color=(1.0, 0.85, 0.55), power=220):
    bk.import_model("street_lamp", location, deg(facing_deg))
    # The lamp head hangs 1.5 m ahead of the post, 5.8 m up.
    a = deg(facing_deg)
    head = (location[0] + 1.5 * math.sin(a), location[1] - 1.5 * math.cos(a), 5.6)
    bk.point_light(head, color, power, radius=0.4)


def room(wall, floor, lamp_color, lamp_power):
    """The interrogation room: a bare floor and two walls, a table, a hanging lamp."""
    bk.block("floor", (12, 12, 0.02), (0, 0, -0.02), floor)
    bk.block("back_wall", (12, 0.2, 4), (0, 3.2, 0), wall)
    bk.block("side_wall", (0.2, 12, 4), (-4.2, 0, 0), tuple(c * 0.85 for c in wall))
    bk.block("window", (1.6, 0.05, 0.9), (1.8, 3.08, 1.7), (0.55, 0.65, 0.7), emission=0.6)
    for i in range(4):
        bk.block("bar", (0.05, 0.06, 0.9), (1.2 + i * 0.4, 3.05, 1.7), (0.1, 0.1, 0.12))
    bk.block("table", (1.8, 1.0, 0.06), (0, 0, 0.74), (0.42, 0.28, 0.18))
    for x in (-0.8, 0.8):
        for y in (-0.4, 0.4):
            bk.block("leg", (0.06, 0.06, 0.74), (x, y, 0), (0.2, 0.14, 0.1))
    bk.block("folder", (0.42, 0.3, 0.03), (0.25, -0.1, 0.8), (0.85, 0.7, 0.35))
    bk.cylinder("cup", 0.05, 0.1, (-0.5, 0.1, 0.8), (0.9, 0.9, 0.88))
    bk.cylinder("cord", 0.01, 1.2, (0, 0, 2.8), (0.05, 0.05, 0.05))
    bk.cylinder("shade", 0.28, 0.22, (0, 0, 2.6), (0.15, 0.18, 0.16))
    bk.cylinder("bulb", 0.12, 0.05, (0, 0, 2.56), lamp_color, emission=8)
    bk.point_light((0, 0, 2.45), lamp_color, lamp_power, radius=0.15)


# ---- the panels ----

def club_interrogation():
    bk.cycles_scene(ambient=(0.05, 0.06, 0.08), sun_strength=0.0, background=(0.04, 0.04, 0.05))
    room(wall=(0.32, 0.38, 0.33), floor=(0.22, 0.22, 0.24), lamp_color=(1.0, 0.82, 0.55),
         lamp_power=260)
    person("gunman", (-1.35, -0.25, 0), 90, "shoot:0.4", COP)
    person("gunman_thug", (1.3, 0.15, 0), -90, "idle:1.2")
    bk.camera((0.9, -4.3, 1.55), (0.0, 0.2, 1.3), lens=30)
    return "POLICE HQ. MIDNIGHT.", None


def club_district():
    bk.cycles_scene(ambient=(0.05, 0.06, 0.12), sun_rotation=(deg(60), 0, deg(30)),
                    sun_strength=0.25)
    ground((0.12, 0.12, 0.14))
    road(0, -17, 120, 9)
    bk.block("sidewalk", (120, 4, 0.15), (0, -11, 0), (0.32, 0.31, 0.33))
    club = bk.import_model("building_club", (0, 0, 0), 0)
    bk.recolor(club, {}, emission={"NeonPink": 6, "NeonCyan": 6, "ClubGold": 1.5})
    bk.point_light((-3, -11, 7), (1.0, 0.3, 0.75), 1500, radius=1.5)
    bk.point_light((3, -11, 7), (0.3, 0.9, 1.0), 1200, radius=1.5)
    bk.point_light((0, -12, 3.5), (1.0, 0.8, 0.6), 500, radius=1.0)
    bk.import_model("building_apartment", (-16, 2, 0), 0)
    bk.import_model("building_shops", (16, 0, 0), 0)
    street_lamp((-9, -13, 0), 180)
    street_lamp((9, -13, 0), 180)
    bk.import_model("gangster_car", (4.5, -16.5, 0), deg(-78))
    person("gunman_thug", (-1.6, -10.6, 0.15), 10, "idle:0.4")
    person("gunman", (1.4, -10.4, 0.15), -20, "idle:1.4")
    bk.camera((-12, -38, 3.2), (1.5, -6, 5.0), lens=30)
    return "THE CLUB DISTRICT", "night"


def downtown_arrest():
    bk.cycles_scene(ambient=(0.35, 0.32, 0.38), sun_rotation=(deg(68), 0, deg(-55)),
                    sun_strength=2.6)
    ground((0.3, 0.3, 0.3))
    road(0, 0, 200, 12, along_x=False)
    for side in (-1, 1):
        bk.block("sidewalk", (5, 200, 0.15), (side * 8.5, 0, 0), (0.55, 0.53, 0.5))
    bk.import_model("building_office", (-19, 18, 0), deg(90))
    bk.import_model("building_office", (20, 34, 0), deg(-90))
    bk.import_model("building_shops", (20, 8, 0), deg(-90))
    bk.import_model("building_apartment", (-18, -6, 0), deg(90))
    bk.import_model("building_office", (-2, 75, 0), 0)
    for y in (14, 32):
        street_lamp((-6.5, y, 0), 90, power=0)
    bk.import_model("gangster_car", (1.2, 8, 0), deg(-150))
    bk.import_model("barrier", (-2.5, 12, 0), deg(10))
    bk.import_model("motorbike", (-2.2, 1.2, 0), deg(200))
    bk.import_model("rider_1", (-2.2, 1.2, 0), deg(200))
    person("gunman", (2.8, 5.2, 0), 200, "idle:0.8")
    bk.camera((-4.8, -3.8, 1.35), (0.6, 6.5, 1.7), lens=30)
    return "DOWNTOWN. THE CHASE IS OVER.", "dusk"


def port_interrogation():
    bk.cycles_scene(ambient=(0.05, 0.06, 0.09), sun_strength=0.0, background=(0.04, 0.04, 0.05))
    room(wall=(0.30, 0.34, 0.42), floor=(0.2, 0.21, 0.24), lamp_color=(0.75, 0.88, 1.0),
         lamp_power=260)
    person("gunman", (1.35, -0.2, 0), -90, "shoot:0.4", COP)
    person("gunman", (-1.3, 0.2, 0), 90, "idle:0.3")
    bk.camera((-1.1, -4.3, 1.7), (0.0, 0.2, 1.25), lens=30)
    return "POLICE HQ. THE NEXT MORNING.", None


def sea_port():
    bk.cycles_scene(ambient=(0.38, 0.33, 0.36), sun_rotation=(deg(78), 0, deg(-20)),
                    sun_strength=2.4)
    bk.block("quay", (600, 220, 0.02), (0, -90, -0.02), (0.42, 0.41, 0.4))
    bk.block("water", (600, 300, 0.02), (0, 170, -1.2), (0.12, 0.3, 0.45))
    bk.block("quay_edge", (600, 1.0, 1.2), (0, 19.8, -1.2), (0.3, 0.3, 0.32))
    bk.import_model("dock_crane", (0, 8, 0), deg(180))
    bk.import_model("dock_crane", (-34, 8, 0), deg(180))
    colors = ["container_red", "container_blue", "container", "container_red", "container_blue"]
    k = 0
    for row in range(3):
        for stack in range(4):
            for level in range(1 + (row + stack) % 3):
                bk.import_model(colors[k % len(colors)],
                                (-30 + row * 3.1, -16 + stack * 13, level * 2.6), 0)
                k += 1
    # A freighter at the quay.
    bk.block("hull", (70, 12, 7), (-4, 28, -3), (0.55, 0.12, 0.1))
    bk.block("hull_top", (70, 12.2, 1), (-4, 28, 3.5), (0.12, 0.12, 0.14))
    bk.block("bridge", (10, 10, 9), (24, 28, 4), (0.92, 0.92, 0.9))
    bk.block("bridge_windows", (10.2, 10.2, 1.2), (24, 28, 10.6), (0.14, 0.2, 0.3))
    bk.block("funnel", (3, 3, 6), (24, 28, 13), (0.9, 0.55, 0.1))
    for i in range(5):
        bk.import_model(colors[(i + 2) % len(colors)], (-26 + i * 8, 28, 4.5), deg(90))
    bk.import_model("gangster_car", (6, -14, 0), deg(60))
    bk.camera((34, -26, 8), (-8, 26, 9), lens=26)
    return "THE COUNTRYSIDE SEA PORT", "sunset"


def docks_arrest():
    bk.cycles_scene(ambient=(0.32, 0.28, 0.34), sun_rotation=(deg(80), 0, deg(40)),
                    sun_strength=2.2)
    ground((0.4, 0.39, 0.38))
    bk.import_model("container_blue", (-4.5, 3, 0), 0)
    bk.import_model("container_red", (-4.5, 3, 2.6), deg(4))
    bk.import_model("container", (4.6, 6, 0), 0)
    bk.import_model("crate", (1.8, 3.5, 0), deg(20))
    bk.import_model("crate", (2.5, 4.4, 0), deg(-10))
    bk.import_model("crate", (2.1, 3.9, 1.0), deg(35))
    bk.import_model("dock_crane", (0, 40, 0), deg(180))
    person("gunman_thug", (0.4, 1.4, 0), -17, "idle:1.6")
    person("gunman", (-0.8, -2.4, 0), 162, "shoot:0.4", COP)
    bk.import_model("motorbike", (-2.9, -3.2, 0), deg(-30))
    bk.import_model("rider_2", (-2.9, -3.2, 0), deg(-30))
    bk.camera((5.2, -6.2, 1.6), (-0.6, 0.4, 1.2), lens=28)
    return "THE DOCKS. RB'S BROTHER IS CAUGHT.", "dusk"


def industrial_zone():
    bk.cycles_scene(ambient=(0.42, 0.42, 0.44), sun_rotation=(deg(55), 0, deg(-35)),
                    sun_strength=1.6)
    ground((0.36, 0.35, 0.33))
    road(0, -6, 200, 8)
    bk.import_model("building_warehouse", (-16, 14, 0), 0)
    bk.import_model("building_warehouse", (14, 18, 0), deg(8))
    bk.import_model("building_warehouse", (44, 22, 0), 0)
    for i, (x, y) in enumerate([(-2, 2), (-1, 3.2), (0.3, 2.4), (-1.5, 2.1)]):
        bk.import_model("crate", (x, y, 0 if i < 3 else 1.0), deg(i * 17))
    for x in (3, 3.9, 4.8):
        bk.cylinder("barrel", 0.4, 1.1, (x, 1.6, 0), (0.75, 0.18, 0.12))
        bk.cylinder("barrel_band", 0.41, 0.06, (x, 1.6, 0.8), (0.95, 0.8, 0.1))
    bk.import_model("container_blue", (-9, -0.5, 0), deg(90))
    bk.import_model("roadblock", (6, -3, 0), deg(5))
    bk.import_model("traffic_cone", (8.5, -3.4, 0), 0)
    bk.import_model("gangster_car", (-3, -6.5, 0), deg(-100))
    # Chimneys and their smoke.
    for x, y, hgt in ((-24, 30, 24), (30, 36, 30)):
        bk.cylinder("chimney", 1.3, hgt, (x, y, 0), (0.55, 0.3, 0.25))
        for k in range(5):
            bk.cylinder("smoke", 2.0 + k * 0.9, 2.0, (x + k * 2.2, y, hgt + k * 2.4),
                        (0.72, 0.72, 0.74))
    bk.camera((10, -22, 3.2), (-2, 10, 4.5), lens=28)
    return "THE INDUSTRIAL ZONE", "overcast"


def tower_interrogation():
    bk.cycles_scene(ambient=(0.06, 0.04, 0.05), sun_strength=0.0, background=(0.04, 0.04, 0.05))
    room(wall=(0.40, 0.30, 0.30), floor=(0.22, 0.2, 0.2), lamp_color=(1.0, 0.62, 0.45),
         lamp_power=280)
    person("gunman", (-0.3, -1.2, 0), 180, "shoot:0.4", COP)
    person("gunman", (0.2, 1.25, 0), 0, "idle:0.9")
    bk.camera((2.6, -3.9, 2.1), (0.0, 0.3, 1.25), lens=30)
    return "POLICE HQ. ONE LAST QUESTION.", None


def city_tower():
    bk.cycles_scene(ambient=(0.22, 0.18, 0.3), sun_rotation=(deg(84), 0, deg(70)),
                    sun_strength=1.6)
    ground((0.25, 0.25, 0.28))
    tower = bk.import_model("landmark_tower", (0, 60, 0), 0)
    bk.recolor(tower, {}, emission={"BeaconRed": 10, "TowerGlass": 0.6})
    bk.point_light((0, 60, 104), (1, 0.2, 0.2), 4000, radius=1)
    road(0, 0, 300, 12, along_x=False)
    for side, x in ((1, 20), (-1, -19)):
        for i, y in enumerate((-5, 20, 42, 95)):
            model = ["building_office", "building_apartment", "building_shops"][(i + side) % 3]
            bk.import_model(model, (x + side * (i % 2) * 4, y, 0), deg(-90 * side))
    for y in (-10, 10, 30):
        street_lamp((-7, y, 0), 90, power=180)
    bk.import_model("motorbike", (1.5, -16, 0), deg(180))
    bk.import_model("rider_3", (1.5, -16, 0), deg(180))
    bk.camera((5, -36, 1.4), (-0.5, 60, 46), lens=20)
    return "THE MAIN CITY BUILDING", "dusk"


PANELS = {
    "1_1": club_interrogation, "1_2": club_district,
    "2_1": downtown_arrest,
    "3_1": port_interrogation, "3_2": sea_port,
    "4_1": docks_arrest, "4_2": industrial_zone,
    "5_1": tower_interrogation, "5_2": city_tower,
}

SKIES = {  # top and horizon colours
    "night": ((0.02, 0.03, 0.09, 1), (0.16, 0.10, 0.28, 1)),
    "dusk": ((0.16, 0.22, 0.48, 1), (0.98, 0.62, 0.42, 1)),
    "sunset": ((0.30, 0.36, 0.66, 1), (1.0, 0.72, 0.38, 1)),
    "overcast": ((0.46, 0.50, 0.56, 1), (0.76, 0.76, 0.74, 1)),
}


def sky(kind, w, h):
    top, horizon = SKIES[kind]
    img = r.vertical_gradient(h, w, top, horizon)
    if kind == "night":
        rng = np.random.default_rng(7)  # fixed: the same stars every build
        n = 260
        xs = rng.integers(0, w, n)
        ys = rng.integers(0, int(h * 0.6), n)
        for x, y in zip(xs, ys):
            img[y, x, :3] = np.minimum(img[y, x, :3] + 0.7, 1)
        x, y = r.grid(w, h)
        r.paint(img, r.cover(r.circle(x, y, w * 0.82, h * 0.14, 34)), (0.98, 0.96, 0.86, 1))
    return img


def comic_finish(img, caption):
    h, w = img.shape[:2]
    rgb = img[..., :3]
    # A little more colour and contrast, as printed inks.
    grey = rgb.mean(axis=-1, keepdims=True)
    rgb = np.clip(grey + (rgb - grey) * 1.25, 0, 1)
    rgb = np.clip((rgb - 0.5) * 1.08 + 0.5, 0, 1)
    # Halftone: dots on a 45-degree grid, larger where the picture is darker.
    x, y = r.grid(w, h)
    cell = 7.0
    u = (x + y) / math.sqrt(2) / cell
    v = (x - y) / math.sqrt(2) / cell
    d = np.hypot(u - np.round(u), v - np.round(v)) * cell
    lum = rgb.mean(axis=-1)
    radius = np.clip((0.55 - lum) / 0.55, 0, 1) * cell * 0.42
    dots = r.cover(d - radius) * (radius > 0.3)
    rgb = rgb * (1 - dots[..., None] * 0.28)
    out = np.ones((h, w, 4))
    out[..., :3] = rgb
    # The panel's frame: a black line inside a white gutter.
    gutter, line = 10, 5
    frame = np.zeros((h, w), dtype=bool)
    frame[:gutter, :] = frame[-gutter:, :] = True
    frame[:, :gutter] = frame[:, -gutter:] = True
    ink = np.zeros((h, w), dtype=bool)
    ink[gutter:gutter + line, gutter:w - gutter] = True
    ink[h - gutter - line:h - gutter, gutter:w - gutter] = True
    ink[gutter:h - gutter, gutter:gutter + line] = True
    ink[gutter:h - gutter, w - gutter - line:w - gutter] = True
    out[frame] = (0.98, 0.97, 0.93, 1)
    out[ink] = (0.03, 0.03, 0.05, 1)
    # The caption box, top left, as a comic names its place.
    label = bk.text_mask(caption, 26, bold=True)
    lh, lw = label.shape[:2]
    bx, by = gutter + line + 14, gutter + line + 14
    box = r.rounded_rect(x, y, bx + lw / 2 + 14, by + lh / 2 + 8, lw / 2 + 14, lh / 2 + 8, 3)
    r.paint(out, r.cover(box - 3), (0.03, 0.03, 0.05, 1))
    r.paint(out, r.cover(box), (1.0, 0.88, 0.30, 1))
    label[..., :3] = (0.05, 0.05, 0.07)
    r.composite(out, label, bx + 14, by + 8)
    return out


def render_panel(key, fast=False):
    caption, sky_kind = PANELS[key]()
    scene = bk.bpy.context.scene
    scene.cycles.samples = 12 if fast else 64
    bk.ink_lines(thickness=1.4 if fast else 2.0)
    w, h = (W // 2, H // 2) if fast else (W, H)
    picture = bk.render(w, h)
    if sky_kind is not None:
        back = sky(sky_kind, w, h)
        r.composite(back, picture, 0, 0)
        picture = back
    final = comic_finish(picture, caption)
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, "story%s.jpg" % key)
    if fast:
        path = os.path.join("/tmp", "story%s_fast.jpg" % key)
    bk.save_jpeg(path, final)
    print("STORY:", path)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    fast = "--fast" in argv
    keys = [a for a in argv if not a.startswith("--")] or list(PANELS)
    unknown = [k for k in keys if k not in PANELS]
    if unknown:
        print("STORY: unknown panel %s; panels: %s" % (unknown[0], " ".join(PANELS)))
        sys.exit(1)
    for key in keys:
        render_panel(key, fast)


main()
