#!/usr/bin/env python3
"""Writes the cut-scene that loads a level: content/scenes/animation_scene.json ("AnimationScene").

One chase per level place 1 to 5 (AnimationManager.Animations, element k - 1 for place k), each
in the city of that place's level (tools/scenes/city): the club district at night, downtown on a
grey day, the docks of the country-side sea port at dusk, the smoky industrial zone and the main
city tower in a golden evening. In each, robbers come out of a door and walk the city's
Routes/AnimationChase/RobbersWalk to the getaway car that waits at GetawayCar; when the first
one gets there the chase starts: the car drives off along CarChase with the police bike behind
it on the same lane, the low "CarActionCam" takes over, and four seconds later the level is let
in. The title card and the lines along the bottom tell that level's story.

Only the corner of each city round its chase is taken (city/crop.py): the objects within a
stage's `crop` metres of the robbers' walk, the first `chase` metres of the car's route, the
bike's run-up and the walk camera's view, plus the landmarks seen from afar, with the fog drawn
in so that the cut edge is never seen. The five stages stand STAGE_SPACING apart along x (the
getaway car of place k at x = STAGE_SPACING * (k - 1), z = 0), each in the city's own
coordinates under its stage object.

The robbers walk on the navigation mesh, which is baked when the scene is prepared from what is
active then, and only one chase is ever active, after that. So the ground the robbers walk on
and the colliders of the city standing on it sit under the always active Navigation/ChaseN
(nothing there is drawn), while everything drawn, the cars' ground and the rest of the city's
colliders sit under Animations/ChaseN, and the robbers under Robbers/ChaseN, because the
cut-scene hides the one robbers' group when the chase starts.

Run from the repository root:  python3 tools/scenes/make_cutscene.py [--out DIR]
(--out DIR writes the scene into DIR instead of content/scenes).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from city import crop, districts  # noqa: E402
from city import geom as g  # noqa: E402
from make_menus import (GOLD, MUTED, ORANGE, WHITE, image, label, obj, place, ref,  # noqa: E402
                        stretch, text, write)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")
GENERATED = "Written by tools/scenes/make_cutscene.py; edit the script, not this file."

# The stages stand this far apart: nothing of one reaches another.
STAGE_SPACING = 1000
# The letterbox: a 2.39 : 1 picture on the 1920 x 1080 canvas.
BAR = 138
BLACK = [0, 0, 0, 1]
# The robbers' walk clip matches a stride of this many metres a second at speed 1.
WALK_CLIP_PACE = 2.5 / 1.45
# Round the robbers' ways, the ground baked for them reaches this far (metres).
WALK_MARGIN = 6
# How far the getaway car's kerb-side doors stand from its middle, and its half length.
CAR_SIDE = 1.45
CAR_DOOR = 0.9
CAR_BOOT = 3.2

# ---- the five chases ----
#
# city: the district (city/districts.py) whose Routes/AnimationChase the chase follows.
# robbers, speed, gap: how many come out, how fast they hurry (m/s) and how far apart they walk
# in file (the last one at the door, so the first reaches the car in four to six seconds).
# door: the door they come out of, where the city has none of its own at the walk's start: a
# "facade" (a doorway on the wall behind the start), a "hut" (a small building of `size` whose
# front is the door) or a "pavilion" (a glass lobby), facing `yaw` (else along the walk), its
# front `back` metres behind the start, or at `at` (the city's x, z), from where the robbers
# walk to the start first.
# crop, chase, seen, keep: what of the city is taken (see above: the car's route is cut at
# `chase` metres, the chase camera rides along its first `seen`); fog: the fog's start and end.
# drive: changes to how the getaway car's AI driver drives.
# via: where the getaway car drives first, in place of the route's first way-point.
# bike: the police bike starts `back` metres behind the car's first way-point on the road, on
# the lane of the route's first leg, or at the lane points `run` gives; `drive` changes how
# its AI driver drives.
# walk_cam: where the camera of the walk stands (the city's coordinates), its drift (m/s) and
# field of view; action_cam: where the chase camera rides (in the car's frame: x right, z
# ahead), where it looks (the same frame) and its field of view.

STAGES = [
    {"city": 1, "district": "Club District", "robbers": 4, "speed": 3.4, "gap": 4.0,
     "door": None,  # the club's own, under its canopy
     "crop": {"near": 25, "props": 15}, "chase": 150, "seen": 90, "keep": [],
     "fog": (40, 160),
     "bike": {"back": 48},
     "walk_cam": {"at": [24, 2.8, 5], "drift": [0, -0.05, 0.25], "fov": 54},
     "action_cam": {"offset": [3.2, 1.9, 12.0], "look": [0, 0.6, -7], "fov": 52},
     "lines": ["DISPATCH: Mr. RB is at the city club. Catch him if you can.",
               "DISPATCH: He is coming out of the front door with his men."],
     "chase_line": "RIDER: Not tonight, RB!"},
    {"city": 2, "district": "Downtown", "robbers": 3, "speed": 3.2, "gap": 2.0,
     # The office block's own entrance, a dozen metres down the pavement from the car.
     "door": {"kind": "facade", "at": (-11.26, -142.0), "yaw": 90,
              "trim": [0.78, 0.8, 0.84, 1],
              "light": [1, 0.95, 0.8, 1]},
     "crop": {"near": 25, "props": 15}, "chase": 150, "seen": 90,
     "keep": ["City/Landmarks/%s" % n for n in ("PoliceHQ", "HQWing1", "HQWing2", "HQSteps",
                                                  "HQSign", "HQSignBand", "FlagPole1", "Flag1",
                                                  "FlagPole2", "Flag2", "FlagPole3", "Flag3")],
     "fog": (60, 260),
     "bike": {"back": 50},
     "walk_cam": {"at": [1.5, 2.6, -114], "drift": [0, 0, -0.2], "fov": 50},
     "action_cam": {"offset": [2.2, 0.5, 11.5], "look": [0, 0.9, -3], "fov": 50},
     "lines": ["DISPATCH: Mr. RB is running for his car, south of Justice Square.",
               "DISPATCH: Bring him in to headquarters, rider."],
     "chase_line": "RIDER: Finally, RB. You are busted!"},
    {"city": 3, "district": "Sea Port Docks", "robbers": 2, "speed": 3.4, "gap": 2.0,
     # The dock office out on the apron, clear of the lamps and the container stacks.
     "door": {"kind": "hut", "at": (27.0, 95.5), "yaw": 270, "size": [6.0, 2.9, 2.6],
              "color": [0.36, 0.44, 0.52, 1], "trim": [0.9, 0.9, 0.86, 1],
              "light": [1, 0.8, 0.5, 1]},
     "crop": {"near": 25, "props": 15}, "chase": 150, "seen": 90,
     "keep": ["City/Landmarks/Crane2", "City/Landmarks/Crane3", "City/Water/Sea",
              "City/Water/QuayFace", "City/Water/Ship"],
     "fog": (50, 190),
     "bike": {"back": 55},
     "walk_cam": {"at": [6, 1.6, 80], "drift": [0.2, 0, 0], "fov": 54},
     "action_cam": {"offset": [-4.5, 1.5, 11.0], "look": [0, 0.7, -7], "fov": 52},
     "lines": ["DISPATCH: RB's brother deals drugs at the country-side sea port.",
               "DISPATCH: He is leaving the dock office for a car on the quay."],
     "chase_line": "RIDER: Going after him along the quay!"},
    {"city": 4, "district": "Industrial Zone", "robbers": 3, "speed": 3.2, "gap": 3.0,
     "door": {"kind": "facade", "at": (105.26, 16.06), "yaw": 260, "trim": [0.5, 0.48, 0.42, 1],
              "light": [1, 0.85, 0.55, 1]},
     "crop": {"near": 25, "props": 15}, "chase": 140, "seen": 90,
     "keep": ["City/Landmarks/Chimney1", "City/Landmarks/Chimney4"],
     "fog": (20, 150),
     "bike": {"back": 45},
     "walk_cam": {"at": [88, 2.0, 46], "drift": [0.15, 0, -0.1], "fov": 54},
     "action_cam": {"offset": [2.2, 0.5, 9.5], "look": [0, 0.9, -4], "fov": 54},
     "lines": ["DISPATCH: Explosives are being smuggled out of the old tank yard.",
               "DISPATCH: The smugglers are making for their car. Cut them off!"],
     "chase_line": "RIDER: Through the smoke after them!"},
    {"city": 5, "district": "City Tower", "robbers": 5, "speed": 3.4, "gap": 2.6,
     "door": {"kind": "pavilion", "back": 0.5, "size": [5.0, 3.2, 3.6],
              "color": [0.5, 0.64, 0.72, 1], "trim": [0.95, 0.78, 0.4, 1],
              "light": [1, 0.9, 0.65, 1]},
     "crop": {"near": 25, "props": 15}, "chase": 140, "seen": 90,
     "keep": ["City/Landmarks/Tower", "City/Landmarks/TowerLawn"],
     "fog": (70, 230),
     "bike": {"run": lambda plan: [plan.street_point("TowerRing", 10, t, 3.0)
                                   for t in (0.7, 0.95)],
              "drive": {"targetSpeed": 21, "cornerSpeed": 6}},
     # Off the ring into the avenue's outer lane, then over beside the median: the route's own
     # corner, taken from a standing start, swings the car wide onto the median's nose.
     "via": [(-11.5, 63.8), (-8.5, 58.5), (-7.0, 50.0)],
     "drive": {"cornerSpeed": 7, "lookAhead": 6},
     "walk_cam": {"at": [-36, 1.8, 64], "drift": [0, 0.04, 0.3], "fov": 56},
     "action_cam": {"offset": [1.5, 0.5, 9.0], "look": [0, 1.0, -3], "fov": 58},
     "lines": ["DISPATCH: Dr. Jay is in the main city building.",
               "DISPATCH: He is behind the explosives smuggling. Do not let him get away!"],
     "chase_line": "RIDER: End of the road, Dr. Jay!"},
]


def mesh(kind, color=None, **extra):
    m = {"type": "MeshRenderer", "mesh": kind}
    if color is not None:
        m["color"] = color
    m.update(extra)
    return m


def model(name, **extra):
    return mesh("model:%s.glb" % name, **extra)


def thing(name, components=None, children=None, pos=(0, 0, 0), yaw=0, scale=None, active=True,
          pitch=0, roll=0):
    o = obj(name, components or [], children, active=active)
    o["position"] = [round(v, 3) for v in pos]
    if yaw or pitch or roll:
        o["rotation"] = [pitch, yaw, roll]
    if scale is not None:
        o["scale"] = list(scale)
    return o


def tyre_smoke(name, pos):
    return thing(name, [{"type": "ParticleEmitter", "playOnAwake": False, "loop": False,
                         "duration": 1.2, "rateOverTime": 40, "startLifetime": [1.2, 1.8],
                         "startSpeed": [0.6, 1.4], "startSize": [0.8, 1.3],
                         "startRotation": [0, 360], "rotationSpeed": [-60, 60],
                         "sizeOverLifetime": [[0, 0.6], [1, 3.2]],
                         "colorOverLifetime": [[0, 0.85, 0.85, 0.85, 0.0],
                                               [0.1, 0.8, 0.8, 0.8, 0.55],
                                               [1, 0.7, 0.7, 0.7, 0]],
                         "gravityModifier": -0.03, "drag": 0.8, "shape": "Cone",
                         "shapeRadius": 0.25, "coneAngle": 35, "axis": [0, 0.3, -1],
                         "maxParticles": 80, "texture": "fx/smoke", "textureSheet": [2, 2],
                         "randomSeed": 7}], pos=pos)


class StageError(Exception):
    pass


# ---- ways along the ground ----

def flat(p):
    """(x, z) of a way-point given as (x, y, z) or (x, z)."""
    return (float(p[0]), float(p[-1]))


def run_length(pts):
    return sum(g.dist(a, b) for a, b in zip(pts, pts[1:]))


def at_distance(pts, s):
    """The point `s` metres along the polyline and the index of the next corner after it."""
    run = 0.0
    for i, (a, b) in enumerate(zip(pts, pts[1:])):
        d = g.dist(a, b)
        if run + d >= s and d > 0:
            return g.lerp(a, b, (s - run) / d), i + 1
        run += d
    return pts[-1], len(pts)


def first_metres(pts, length):
    """The polyline up to `length` metres along it."""
    p, i = at_distance(pts, length)
    out = pts[:i] + [p]
    return out if g.dist(out[-1], out[-2]) > 0.5 else out[:-1]


def r3(v):
    return round(v, 3)


# ---- one stage: a corner of a level's city ----

class Stage:
    """Everything of chase `n` worked out from its city: places in the city's coordinates."""

    def __init__(self, setting, n):
        self.setting = setting
        self.n = n
        self.city = districts.build(setting["city"])
        plan = self.city.plan
        if setting["robbers"] < 1 or setting["speed"] <= 0 or setting["gap"] < 0:
            raise StageError("chase %d: needs at least one robber, a pace above 0 and a gap of "
                             "0 or more (got %r robbers at %r m/s, %r m apart)" %
                             (n, setting["robbers"], setting["speed"], setting["gap"]))
        self.walk = self.route("RobbersWalk", 2)
        door = setting["door"]
        if door is not None and "at" in door:
            # A door off the walk's start: the robbers first walk out to it.
            (x, z), yaw = self.door_place()
            out = g.add((x, z), g.mul((math.sin(math.radians(yaw)), math.cos(math.radians(yaw))),
                                      0.6))
            self.walk.insert(0, out)
        (cx, _, cz), self.car_yaw = self.city.place("Routes/AnimationChase/GetawayCar")
        self.car = (cx, cz)
        chase = self.route("CarChase", 3)
        # The car's own spot is the route's first point: it drives from there to the next.
        self.getaway = first_metres(chase, setting["chase"])[1:]
        if "via" in setting:
            # The first corner taken on a line of the stage's own.
            self.getaway = [tuple(p) for p in setting["via"]] + self.getaway[1:]
            for p in setting["via"]:
                if not plan.on_road(p, 0.01):
                    raise StageError("chase %d: the getaway car's way-point (%.1f, %.1f) is off "
                                     "the carriageway of city%d" % (n, p[0], p[1], setting["city"]))
        # What of the car's way the four seconds of the chase show.
        self.seen = first_metres(chase, setting["seen"])
        self.offset = (STAGE_SPACING * (n - 1) - cx, 0, -cz)
        self.bike = self.bike_run(plan, [self.car] + self.getaway, setting["bike"])
        for p in self.bike:
            if not plan.on_road(p, 0.01):
                raise StageError("chase %d: the police bike's way-point (%.1f, %.1f) is off the "
                                 "carriageway of city%d" % (n, p[0], p[1], setting["city"]))
        self.ways = self.robbers_ways()

    def route(self, name, least):
        """The way-points of the city's Routes/AnimationChase/`name` on the ground, at least
        `least` of them."""
        path = "Routes/AnimationChase/" + name
        pts = [flat(p) for p in self.city.points(path)]
        if len(pts) < least:
            raise StageError("chase %d: city%d's %s has %d way-point%s; it needs %d or more" %
                             (self.n, self.setting["city"], path, len(pts),
                              "" if len(pts) == 1 else "s", least))
        return pts

    @staticmethod
    def bike_run(plan, chase, bike):
        """The bike's way-points: its run-up on the road behind the car, then the car's route."""
        if "run" in bike:
            start = [tuple(p) for p in bike["run"](plan)]
        else:
            u = g.unit(g.sub(chase[2], chase[1]))
            start = [g.sub(chase[1], g.mul(u, bike["back"]))]
        return start + chase[1:]

    def frame(self):
        """The car's forward and right on the ground, and the side of it the robbers come
        from (+1: its right)."""
        yaw = math.radians(self.car_yaw)
        f = (math.sin(yaw), math.cos(yaw))
        r = (math.cos(yaw), -math.sin(yaw))
        side = 1 if g.dot(g.sub(self.walk[-1], self.car), r) >= 0 else -1
        return f, r, side

    def seats(self, j):
        """Robber j's last steps to the car: the kerb-side doors first, then round the boot."""
        f, r, side = self.frame()
        c = self.car
        kerb = g.mul(r, side * CAR_SIDE)

        def at(across, along):
            return g.add(c, g.add(g.mul(kerb, across), g.mul(f, along)))

        boot_near, boot_far = at(0.97, -CAR_BOOT - 0.2), at(-1.03, -CAR_BOOT)
        return [[at(1, CAR_DOOR)], [at(1, -CAR_DOOR)], [boot_near, boot_far, at(-1, -0.6)],
                [boot_near, at(0, -CAR_BOOT - 0.1)],
                [boot_near, boot_far, at(-1, CAR_DOOR + 0.1)]][j % 5]

    def robbers_ways(self):
        """Each robber's way-points, the first one's the shortest: in file along the walk, the
        last one at the door."""
        setting = self.setting
        n = setting["robbers"]
        length = run_length(self.walk)
        ways = []
        for j in range(n):
            s = min(setting["gap"] * (n - 1 - j), max(0.0, length - 1.0))
            start, nxt = at_distance(self.walk, s)
            rest = [p for p in self.walk[nxt:] if g.dist(p, start) > 0.5]
            ways.append([start] + rest + self.seats(j))
        return ways

    def first_arrival(self):
        return min(run_length(w) for w in self.ways) / self.setting["speed"]

    def walk_rect(self):
        pts = [p for w in self.ways for p in w]
        xs, zs = [p[0] for p in pts], [p[1] for p in pts]
        return (min(xs) - WALK_MARGIN, min(zs) - WALK_MARGIN,
                max(xs) + WALK_MARGIN, max(zs) + WALK_MARGIN)

    def door_place(self):
        """Where the door's front stands and the way it faces (yaw, degrees): at `at`, else
        `back` metres behind the walk's start."""
        d = self.setting["door"]
        if "yaw" in d:
            yaw = d["yaw"]
        else:
            yaw = g.yaw_of(g.sub(self.walk[1], self.walk[0]))
        if "at" in d:
            return tuple(d["at"]), yaw
        u = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
        return g.sub(self.walk[0], g.mul(u, d["back"])), yaw

    def eyes(self):
        """Where the cameras look from, as Sight takes them: the walk camera turning from the
        door to the car, and the chase camera riding past the car along the part of its way
        the chase shows, each over the width of its picture (2.39 : 1)."""
        def half_width(fov):
            return math.degrees(math.atan(math.tan(math.radians(fov / 2)) * 2.39))

        w = self.setting["walk_cam"]
        eye = (w["at"][0], w["at"][2])
        yaws = [g.yaw_of(g.sub(p, eye)) for p in (self.walk[0], self.car)]
        lo, hi = min(yaws), max(yaws)
        if hi - lo > 180:
            lo, hi = hi, lo + 360
        half = half_width(w["fov"])
        out = [(eye[0], w["at"][1], eye[1], lo - half, hi + half)]
        a = self.setting["action_cam"]
        ox, oy, oz = a["offset"]
        half = half_width(a["fov"])
        way = self.seen
        for k in range(3):
            car, i = at_distance(way, run_length(way) * k / 3)
            f = g.unit(g.sub(way[min(i, len(way) - 1)], way[max(i - 1, 0)]))
            r = g.right(f)
            rider = g.add(car, g.add(g.mul(r, ox), g.mul(f, oz)))
            yaw = g.yaw_of(g.sub(car, rider))
            out.append((rider[0], 1 + oy, rider[1], yaw - half, yaw + half))
        return out

    def areas(self):
        """What of the city the stage keeps: the surroundings of every way (the street
        furniture nearer), and what the cameras see."""
        c = self.setting["crop"]
        ways = crop.Near(self.ways + [self.seen, self.bike[:2]])
        city = [r for r in self.city.roots if r["name"] == "City"]
        sight = crop.Sight(city, self.eyes(), self.setting["fog"][1])
        return [(ways, lambda path: c["props"] if path.startswith("City/Props/") else c["near"]),
                sight]


# ---- the door the robbers come out of ----

def part(name, pos, size, color, yaw=0, collider=False, shadows=True):
    comps = [mesh("box", color, castShadows=shadows)]
    if collider:
        comps.append({"type": "BoxCollider", "size": [1, 1, 1], "layer": "World"})
    return thing(name, comps, pos=pos, yaw=yaw, scale=[r3(v) for v in size])


def door(stage):
    """The door set in the stage's city: a doorway with a lit canopy, on a wall of the city
    (facade) or on the front of a small building of its own (hut, pavilion)."""
    d = stage.setting["door"]
    if d is None:
        return None
    (x, z), yaw = stage.door_place()
    kind = d["kind"]
    pieces = []
    if kind in ("hut", "pavilion"):
        w, h, depth = d["size"]
        body_color = d["color"]
        pieces.append(part("Body", (0, h / 2, -depth / 2), (w, h, depth), body_color,
                           collider=True))
        pieces.append(part("Roof", (0, h + 0.08, -depth / 2), (w + 0.3, 0.16, depth + 0.3),
                           d["trim"]))
        if kind == "pavilion":
            # Glass all round, gold at the edges: the tower's lobby on the plaza.
            for i, sx in enumerate((-1, 1)):
                pieces.append(part("Post%d" % (i + 1), (sx * (w / 2 - 0.08), h / 2, 0.02),
                                   (0.16, h, 0.16), d["trim"]))
            pieces.append(part("Glass", (0, h / 2 + 0.1, 0.01), (w - 0.3, h - 0.6, 0.04),
                               [0.55, 0.72, 0.82, 1], shadows=False))
        else:
            pieces.append(part("Sign", (0, h - 0.45, 0.03), (w * 0.45, 0.45, 0.05), d["trim"],
                               shadows=False))
    pieces += [
        part("Frame", (0, 1.45, 0.02), (1.9, 2.9, 0.08), d["trim"], shadows=False),
        part("Leaf", (0, 1.3, 0.07), (1.5, 2.6, 0.06), [0.04, 0.04, 0.05, 1], shadows=False),
        part("Canopy", (0, 3.05, 0.55), (2.6, 0.12, 1.1), d["trim"]),
        part("Light", (0, 2.97, 0.55), (1.6, 0.04, 0.5), d["light"], shadows=False),
    ]
    return thing("Door", [], pieces, pos=(x, 0, z), yaw=r3(yaw))


# ---- the robbers ----

def robbers(stage, path):
    """The robbers of the stage in file out of the door, each with a way to a door of the
    car."""
    setting = stage.setting
    kinds = ["gunman", "gunman_thug"]
    walkers, paths = [], []
    for j, way in enumerate(stage.ways):
        name = "Robber%d" % (j + 1)
        pts = [thing("P%d" % i, [], pos=(p[0], 0, p[1])) for i, p in enumerate(way[1:])]
        paths.append(thing(name, [], pts))
        kind = kinds[j % 2]
        walkers.append(thing(name, [
            model(kind),
            {"type": "ClipAnimation", "source": "model:%s.glb" % kind,
             "clips": {"walk": {"speed": r3(setting["speed"] / WALK_CLIP_PACE)}},
             "playAutomatically": "walk"},
            {"type": "NavMeshAgent", "speed": setting["speed"], "acceleration": 14,
             "angularSpeed": 720, "radius": 0.3, "avoidance": True},
            {"type": "NavMeshMovement", "MovingPoints": ref(path + "/Paths/" + name),
             "targetSwitchDistance": 0.7},
        ], pos=(way[0][0], 0, way[0][1]), yaw=r3(g.yaw_of(g.sub(way[1], way[0])))))
    return thing("Chase%d" % stage.n, [], [thing("Paths", [], paths)] + walkers,
                 pos=stage.offset, active=False)


# ---- the cameras ----

def cameras(stage, chase, sky, far):
    w, a = stage.setting["walk_cam"], stage.setting["action_cam"]
    lead = "Robbers/Chase%d/Robber1" % stage.n
    cam = {"type": "Camera", "nearClip": 0.2, "farClip": far, "clearColor": sky}
    walk = thing("WalkCam", [
        dict(cam, fieldOfView=w["fov"]),
        {"type": "CutsceneCamera", "lookAt": ref(lead), "lookOffset": [0, 1.2, 0],
         "smoothing": 1.6, "drift": w["drift"],
         "yieldTo": ref(chase + "/Cameras/CarActionCam")},
    ], pos=w["at"])
    action = thing("CarActionCam", [
        dict(cam, fieldOfView=a["fov"], depth=1, enabled=False),
        {"type": "CutsceneCamera", "follow": ref(chase + "/Cars/Getaway"),
         "offset": a["offset"], "lookAt": ref(chase + "/Cars/Getaway"),
         "lookOffset": a["look"], "smoothing": 5},
    ], pos=(stage.car[0], 1, stage.car[1]))
    return thing("Cameras", [], [walk, action])


# ---- the stage ----

def sun_of(stage):
    """The city's light and air, with the fog drawn in to hide where the city was cut."""
    sun = next(r for r in stage.city.roots if r["name"] == "Sun")
    comps = []
    for c in sun["components"]:
        c = dict(c)
        if c["type"] == "RenderSettings":
            c["fogStart"], c["fogEnd"] = stage.setting["fog"]
        comps.append(c)
    return thing("Sun", comps, pitch=sun["rotation"][0], yaw=sun["rotation"][1])


def city_part(stage):
    """The drawn corner of the city and, apart from it, the colliders the robbers' walk meets
    (for Navigation/ChaseN)."""
    setting = stage.setting
    city = [r for r in stage.city.roots if r["name"] == "City"]
    kept = crop.crop(city, stage.areas(), keep=setting["keep"])
    set_piece = door(stage)
    if set_piece is not None:
        kept[0]["children"].append(set_piece)
    grounds = [c["name"] for c in city[0]["children"] if c["name"] == "Ground"]
    walked = crop.take_colliders(kept, stage.walk_rect(),
                                 skip=["City/%s" % n for n in grounds])
    return kept[0], walked


def walk_ground(stage):
    x0, z0, x1, z1 = stage.walk_rect()
    return thing("WalkGround", [{"type": "BoxCollider", "size": [r3(x1 - x0), 1, r3(z1 - z0)],
                                 "layer": "Ground"}],
                 pos=(r3((x0 + x1) / 2), -0.5, r3((z0 + z1) / 2)))


def chase(stage, city):
    n = stage.n
    setting = stage.setting
    path = "Animations/Chase%d" % n
    sun = sun_of(stage)
    settings = next(c for c in sun["components"] if c["type"] == "RenderSettings")
    sky = list(settings["fogColor"])
    far = settings["fogEnd"] + 30
    routes = thing("Routes", [], [
        thing("Getaway", [], [thing("WP%d" % i, [], pos=(p[0], 0, p[1]))
                              for i, p in enumerate(stage.getaway)]),
        thing("Police", [], [thing("WP%d" % i, [], pos=(p[0], 0, p[1]))
                             for i, p in enumerate(stage.bike[1:])]),
    ])
    bike_yaw = g.yaw_of(g.sub(stage.bike[1], stage.bike[0]))
    cars = thing("Cars", [], [
        getaway_car(path + "/Cars/Getaway", (stage.car[0], 0, stage.car[1]),
                    r3(stage.car_yaw), path + "/Routes/Getaway", setting.get("drive")),
        police_bike(path + "/Cars/PoliceBike", (stage.bike[0][0], 0, stage.bike[0][1]),
                    r3(bike_yaw), path + "/Routes/Police", setting["bike"].get("drive")),
    ])
    sounds = thing("Sounds", [{"type": "AudioSource", "clip": "tireSkid", "volume": 0.9}])
    stage_comp = {
        "type": "ChaseStage", "robbers": ref("Robbers/Chase%d" % n),
        "titleCard": ref("Canvas/TitleCard"),
        "levelTitle": [ref("Canvas/TitleCard/Level"), ref("Canvas/TitleCard/LevelShadow")],
        "districtTitle": [ref("Canvas/TitleCard/District"),
                          ref("Canvas/TitleCard/DistrictShadow")],
        "district": setting["district"], "titleSeconds": 3.2,
        "subtitle": ref("Canvas/Letterbox/Bottom/Subtitle"),
        "lines": setting["lines"], "lineSeconds": 2.6, "chaseLine": setting["chase_line"],
        "chaseSounds": [{"ref": path + "/Cars/Getaway"},
                        {"ref": path + "/Cars/PoliceBike"},
                        {"ref": path + "/Sounds"}],
        "chaseEffects": [{"ref": path + "/Cars/Getaway/SmokeL"},
                         {"ref": path + "/Cars/Getaway/SmokeR"}],
    }
    return thing("Chase%d" % n, [stage_comp], [sun, city, routes, cars,
                                               cameras(stage, path, sky, far), sounds],
                 pos=stage.offset, active=False)


# ---- the cars ----

def wheel_nodes(prefix, model_name, front, rear, half_track, axle):
    return [thing(n, [model(model_name)], pos=(x, axle, z))
            for n, x, z in (("WheelFL", -half_track, front), ("WheelFR", half_track, front),
                            ("WheelRL", -half_track, rear), ("WheelRR", half_track, rear))]


def getaway_car(path, pos, yaw, route, drive=None):
    wheels = {"wheel" + w: ref(path + "/Wheel" + w) for w in ("FL", "FR", "RL", "RR")}
    # A getaway driver who takes the corners hard: the chases start on city corners (the tower
    # ring onto the avenue, the club square onto the boulevard) a few car lengths from the car.
    car = {"type": "CarController", "topSpeed": 26, "acceleration": 8.5, "turnGrip": 14}
    car.update(wheels)
    return thing("Getaway", [
        {"type": "Rigidbody", "mass": 1500},
        {"type": "BoxCollider", "size": [1.9, 1.1, 4.7], "center": [0, 0.95, 0]},
        car,
        dict({"type": "CarAIController", "path": ref(route), "loop": False, "targetSpeed": 24,
              "cornerSpeed": 12, "lookAhead": 9, "enabled": False}, **(drive or {})),
        {"type": "AudioSource", "clip": "carEngine", "loop": True, "volume": 0.8},
    ], [
        thing("Body", [model("gangster_car_body")]),
        thing("Gun", [model("gangster_car_gun")], pos=(0, 1.38, -0.2)),
        tyre_smoke("SmokeL", (-0.8, 0.3, -1.5)),
        tyre_smoke("SmokeR", (0.8, 0.3, -1.5)),
    ] + wheel_nodes(path, "gangster_car_wheel", 1.42, -1.42, 0.79, 0.36), pos=pos, yaw=yaw)


def police_bike(path, pos, yaw, route, drive=None):
    """The rider on the police bike, driven by the AI car driver on a narrow chassis that cannot
    tip (its roll and pitch are held)."""
    return thing("PoliceBike", [
        {"type": "Rigidbody", "mass": 260, "freezeRotationX": True, "freezeRotationZ": True},
        {"type": "BoxCollider", "size": [0.6, 0.9, 2.0], "center": [0, 0.75, 0]},
        {"type": "CarController", "wheelbase": 1.42, "track": 0.56, "axleHeight": 0.31,
         "wheelRadius": 0.31, "topSpeed": 32, "acceleration": 11, "turnGrip": 16},
        # The getaway car is right ahead all the way: braking for it as for an obstacle would
        # hold the bike back at a safe distance instead of closing in.
        dict({"type": "CarAIController", "path": ref(route), "loop": False, "targetSpeed": 30,
              "cornerSpeed": 14, "lookAhead": 10, "avoidObstacles": False, "enabled": False},
             **(drive or {})),
        {"type": "AudioSource", "clip": "bikeEngine", "loop": True, "volume": 0.9},
    ], [
        thing("Model", [model("motorbike_body")], [
            thing("WheelFront", [model("motorbike_wheel_front")], pos=(0, 0.31, 0.72)),
            thing("WheelRear", [model("motorbike_wheel_rear")], pos=(0, 0.31, -0.70)),
            thing("Handlebar", [model("motorbike_handlebar")], pos=(0, 1.0, 0.5)),
            thing("Rider", [model("rider_1", material="RiderSkin"),
                            {"type": "ClipAnimation", "source": "model:rider_1.glb",
                             "playAutomatically": "tuck"}]),
        ]),
        thing("Beacon", [{"type": "ParticleEmitter", "rateOverTime": 7, "startLifetime":
                          [0.12, 0.12], "startSpeed": [0, 0], "startSize": [0.9, 0.9],
                          "startColor": [0.25, 0.45, 1, 1], "shape": "Point",
                          "simulationSpace": "Local", "blending": "Additive",
                          "maxParticles": 4, "texture": "fx/glow"}], pos=(0, 1.25, -0.75)),
        thing("Headlight", [{"type": "ParticleEmitter", "rateOverTime": 0, "bursts": [[0, 1]],
                             "loop": False, "startLifetime": [100000, 100000],
                             "startSpeed": [0, 0], "startSize": [0.8, 0.8],
                             "startColor": [1, 0.95, 0.8, 0.8], "shape": "Point",
                             "simulationSpace": "Local", "blending": "Additive",
                             "maxParticles": 1, "texture": "fx/glow"}], pos=(0, 0.86, 0.8)),
    ], pos=pos, yaw=yaw)


# ---- the interface ----

def skip_button():
    bindings = [{"target": ref("SceneManager"), "component": "AnimationManager",
                 "operation": "Play"}]
    return obj("Skip", [place((1, 0), (-44, 22), (270, 96), (1, 0)),
                        image("plate_pill", [1, 1, 1, 0.16], raycast=True),
                        {"type": "Button", "onClick": bindings},
                        # A controller's A and B arrive as Enter and Back (Escape).
                        {"type": "ControlKeys", "keys": ["Enter", "Space", "Escape"]}], [
        obj("Label", [place((0.5, 0.5), (0, 12), (250, 50)), label("SKIP  \u00bb", 36, WHITE)]),
        obj("Keys", [place((0.5, 0.5), (0, -24), (250, 28)),
                     label("Enter \u00b7 Space \u00b7 Esc", 18, MUTED)]),
    ])


def title_card():
    return obj("TitleCard", [place((0, 0), (96, BAR + 60), (900, 200), (0, 0))], [
        obj("Accent", [place((0, 0), (0, 66), (130, 8), (0, 0)), image("plate_bar", ORANGE)]),
        text("Level", "LEVEL 1", pos=(0, 84), size=(900, 110), font=96, anchor=(0, 0),
             align="LowerLeft", pivot=(0, 0), shadow=True),
        text("District", "Downtown", pos=(0, 0), size=(900, 60), font=44, color=GOLD,
             anchor=(0, 0), align="UpperLeft", pivot=(0, 0), shadow=True),
    ], active=False)


def letterbox():
    return obj("Letterbox", [stretch()], [
        obj("Top", [place((0, 1), (0, 0), (0, BAR), (0.5, 1), anchor_max=(1, 1)),
                    image(None, BLACK)]),
        obj("Bottom", [place((0, 0), (0, 0), (0, BAR), (0.5, 0), anchor_max=(1, 0)),
                       image(None, BLACK)], [
            # The level load's progress, along the top edge of the lower bar.
            obj("Progress", [place((0, 1), (0, 0), (0, 4), (0, 1), anchor_max=(1, 1)),
                             image(None, [0.96, 0.52, 0.10, 0.85], fillMethod="Horizontal",
                                   fillAmount=0)]),
            obj("Subtitle", [place((0.5, 0.5), (-80, 0), (1320, 110)),
                             label("", 34, [0.95, 0.95, 0.92, 1])]),
            skip_button(),
        ]),
    ])


def loading_screen():
    return obj("Loading", [stretch(), image("backdrop", [1, 1, 1, 1], raycast=True)], [
        obj("Shade", [stretch(), image(None, [0.01, 0.015, 0.05, 0.72])]),
        text("Title", "GET READY", pos=(0, 120), size=(1400, 150), font=110, shadow=True),
        text("Hint", "The chase is on", pos=(0, 20), size=(1200, 60), font=40, color=MUTED),
        obj("Bar", [place((0.5, 0.5), (0, -80), (900, 30))], [
            obj("Back", [stretch(), image("plate_bar", [1, 1, 1, 0.15])]),
            obj("Fill", [stretch(), image("plate_bar", ORANGE, fillMethod="Horizontal",
                                          fillAmount=0)]),
        ]),
        obj("Status", [place((0.5, 0.5), (0, -140), (900, 50)), label("", 30, MUTED)]),
    ], active=False)


def scene():
    stages = [Stage(s, i + 1) for i, s in enumerate(STAGES)]
    animations, robber_sets, walk_areas = [], [], []
    for stage in stages:
        city, walked = city_part(stage)
        animations.append(chase(stage, city))
        robber_sets.append(robbers(stage, "Robbers/Chase%d" % stage.n))
        walk_areas.append(thing("Chase%d" % stage.n, [], [walk_ground(stage)] + walked,
                                pos=stage.offset))
    manager = {
        "type": "AnimationManager", "LoadingScreen": ref("Canvas/Loading"),
        "Animations": [ref("Animations/Chase%d" % (i + 1)) for i in range(len(STAGES))],
        "progressBars": [ref("Canvas/Loading/Bar/Fill"), ref("Canvas/Letterbox/Bottom/Progress")],
        "progressText": ref("Canvas/Loading/Status"),
    }
    doc = {
        "comment": "The chase cut-scene that loads the level: one chase per level place under "
                   "Animations, each in a corner of that level's city, their robbers under "
                   "Robbers and the ground they walk on under Navigation. " + GENERATED,
        "objects": [
            obj("SceneManager", [manager, {"type": "AnimationScene", "Robbers": ref("Robbers")}]),
            obj("Navigation", [{"type": "NavMeshSettings", "cellSize": 0.25, "agentRadius": 0.3,
                                "tileSize": 128}], walk_areas),
            obj("Animations", [], animations),
            obj("Robbers", [], robber_sets),
            obj("Canvas", [{"type": "Canvas"}], [
                title_card(),
                letterbox(),
                loading_screen(),
            ]),
        ],
    }
    return doc, stages


def main(argv):
    out = SCENES
    if "--out" in argv:
        i = argv.index("--out")
        if i + 1 >= len(argv):
            print("make_cutscene: --out needs a folder", file=sys.stderr)
            return 2
        out = argv[i + 1]
    try:
        doc, stages = scene()
    except (StageError, districts.PlanError) as e:
        print("make_cutscene: %s" % e, file=sys.stderr)
        return 1
    except KeyError as e:  # a route or an object the city does not have
        print("make_cutscene: %s" % e.args[0], file=sys.stderr)
        return 1
    write(os.path.join(out, "animation_scene.json"), doc)
    for stage, o in zip(stages, doc["objects"][2]["children"]):
        print("chase%d %s: %d objects, the first robber %.1f s from the car at full pace" %
              (stage.n, stage.setting["district"], crop.count([o]), stage.first_arrival()))
    print("in all: %d objects" % crop.count(doc["objects"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
