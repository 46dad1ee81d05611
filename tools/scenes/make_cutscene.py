#!/usr/bin/env python3
"""Writes the cut-scene that loads a level: content/scenes/animation_scene.json ("AnimationScene").

One chase per level place 1 to 5 (AnimationManager.Animations, element k - 1 for place k). In
each, robbers come out of a door and walk to a getaway car; when the first one gets there the
chase starts: the car and a police bike drive off, the low "CarActionCam" takes over, and four
seconds later the level is let in. The chases differ in their street, the side of the door,
the cameras, the time of day and how many robbers there are.

Every chase stands at the origin (only one is ever shown). Its street, cars, routes and cameras
live under Animations/ChaseN; its robbers under Robbers/ChaseN, because the cut-scene hides the
one robbers' group when the chase starts, and because the robbers walk on the navigation mesh,
which is baked when the scene is prepared from what is active then: the shared Navigation/
WalkArea, a patch of pavement round the origin that every chase's door and car stand on.

The streets are a compact set of our own, built by `street()` from a STAGE entry. To put a
chase into a level's own city instead, give its STAGE a `street` function that returns that
city's district objects (with the getaway route under Routes/AnimationChase), keep its door and
car within the walk area, and point `getaway_route` at the route.

Run from the repository root:  python3 tools/scenes/make_cutscene.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_menus import (GOLD, MUTED, ORANGE, WHITE, image, label, obj, place, ref,  # noqa: E402
                        stretch, text, write)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")
GENERATED = "Written by tools/scenes/make_cutscene.py; edit the script, not this file."

# The pavement round the origin that robbers may walk on (x and z from -HALF to HALF).
WALK_HALF = 22
# The letterbox: a 2.39 : 1 picture on the 1920 x 1080 canvas.
BAR = 138
BLACK = [0, 0, 0, 1]

# ---- the time of day of each chase ----

DAY = {
    "noon": {"sun": [58, -35, 0], "color": [1, 0.97, 0.9, 1], "intensity": 1.1,
             "ambient": [0.5, 0.53, 0.6, 1], "sky": [0.52, 0.70, 0.92, 1],
             "fog": [0.66, 0.76, 0.88, 1], "fogStart": 90, "fogEnd": 420},
    "golden": {"sun": [16, 62, 0], "color": [1, 0.74, 0.48, 1], "intensity": 1.15,
               "ambient": [0.48, 0.40, 0.40, 1], "sky": [0.93, 0.62, 0.40, 1],
               "fog": [0.90, 0.62, 0.45, 1], "fogStart": 60, "fogEnd": 330},
    "night": {"sun": [42, 130, 0], "color": [0.55, 0.62, 0.95, 1], "intensity": 0.45,
              "ambient": [0.27, 0.28, 0.44, 1], "sky": [0.03, 0.04, 0.11, 1],
              "fog": [0.05, 0.06, 0.14, 1], "fogStart": 35, "fogEnd": 190},
    "morning": {"sun": [24, -120, 0], "color": [1, 0.86, 0.74, 1], "intensity": 1.0,
                "ambient": [0.52, 0.50, 0.58, 1], "sky": [0.78, 0.74, 0.86, 1],
                "fog": [0.84, 0.78, 0.84, 1], "fogStart": 50, "fogEnd": 300},
    "dusk": {"sun": [8, 75, 0], "color": [1, 0.55, 0.42, 1], "intensity": 0.8,
             "ambient": [0.34, 0.28, 0.42, 1], "sky": [0.36, 0.24, 0.46, 1],
             "fog": [0.52, 0.32, 0.44, 1], "fogStart": 60, "fogEnd": 480},
}

# ---- the five chases ----
#
# side: +1 puts the door and the getaway car on the left of the street (x < 0), -1 on the
# right. buildings: the models along each side, in order from the back of the street (negative
# z) to the front. walk_cam / action_cam: where the two cameras stand (see cameras()).

STAGES = [
    {"district": "Downtown", "time": "noon", "robbers": 3, "side": 1,
     "door_building": "building_shops", "door_z": -5,
     "left": ["building_office", "building_apartment", "building_office", "building_shops",
              "building_office", "building_apartment", "building_office", "building_shops",
              "building_office", "building_office"],
     "right": ["building_apartment", "building_office", "building_shops", "building_office",
               "building_apartment", "building_office", "building_shops", "building_office",
               "building_office"],
     "props": ["lamps", "parked", "trees"], "bike_back": 30,
     "walk_cam": {"at": [4.5, 4.2, 10], "drift": [0, -0.15, -0.4], "fov": 50},
     "action_cam": {"offset": [2.4, 0.5, 12.5], "look": [0, 0.9, -3], "fov": 50},
     "lines": ["DISPATCH: All units, armed robbery at First City Bank, Downtown.",
               "DISPATCH: Three suspects on foot, making for a black muscle car."],
     "chase": "RIDER: I see them. They are not getting away!"},
    {"district": "The Docks", "time": "golden", "robbers": 2, "side": -1,
     "door_building": "building_warehouse", "door_z": -4,
     "left": ["containers", "crane", "containers", "containers", "crane", "containers",
              "containers", "crane"],
     "right": ["building_warehouse", "building_warehouse", "building_warehouse",
               "building_warehouse", "building_warehouse", "building_warehouse",
               "building_warehouse"],
     "props": ["lamps", "crates", "barriers"], "bike_back": 24,
     "walk_cam": {"at": [-1.0, 1.0, -10], "drift": [0.25, 0, 0], "fov": 56},
     "action_cam": {"offset": [8.5, 0.8, 1.5], "look": [0, 0.9, 3.0], "fov": 48},
     "lines": ["DISPATCH: Stolen cargo at the Pier 7 warehouses.",
               "DISPATCH: Two armed men leaving by the loading door."],
     "chase": "RIDER: Going after them along the quay!"},
    {"district": "Club Row", "time": "night", "robbers": 4, "side": 1,
     "door_building": "building_club", "door_z": -6,
     "left": ["building_shops", "building_apartment", "building_shops", "building_club",
              "building_apartment", "building_shops", "building_apartment", "building_shops",
              "building_apartment"],
     "right": ["building_apartment", "building_shops", "building_club", "building_apartment",
               "building_shops", "building_apartment", "building_shops", "building_apartment"],
     "props": ["lamps", "parked", "signs"], "bike_back": 40,
     "walk_cam": {"at": [3.0, 3.0, 12], "drift": [0, -0.12, -0.3], "fov": 50},
     "action_cam": {"offset": [-1.4, 0.42, -6.5], "look": [0, 0.9, 3], "fov": 60},
     "lines": ["DISPATCH: Shots fired outside the club on Neon Street.",
               "DISPATCH: Four gunmen coming out of the front door."],
     "chase": "RIDER: Lights on. Let's ride!"},
    {"district": "Old Town", "time": "morning", "robbers": 3, "side": -1,
     "door_building": "building_shops", "door_z": -3,
     "left": ["building_apartment", "building_shops", "building_apartment", "building_shops",
              "building_apartment", "building_shops", "building_apartment", "building_shops"],
     "right": ["building_apartment", "building_apartment", "building_shops",
               "building_apartment", "building_shops", "building_apartment", "building_shops",
               "building_apartment"],
     "props": ["lamps", "palms", "parked", "cones"], "bike_back": 30,
     "walk_cam": {"at": [-6.0, 1.2, 9], "drift": [0, 0, -0.3], "fov": 54},
     "action_cam": {"offset": [2.2, 0.5, 8.5], "look": [0, 0.9, -4], "fov": 54},
     "lines": ["DISPATCH: Jewellery store hit in Old Town, early this morning.",
               "DISPATCH: The thieves are making for their car. Cut them off!"],
     "chase": "RIDER: On their tail!"},
    {"district": "Tower Square", "time": "dusk", "robbers": 5, "side": 1,
     "door_building": "building_office", "door_z": -5,
     "left": ["building_office", "building_office", "building_shops", "building_office",
              "building_office", "building_apartment", "building_office", "building_office"],
     "right": ["building_office", "building_apartment", "building_office", "building_shops",
               "building_office", "building_office", "building_apartment", "building_office"],
     "props": ["lamps", "trees", "tower", "barriers"], "bike_back": 32,
     "walk_cam": {"at": [-8.6, 1.7, -15], "drift": [0, 0.05, 0.35], "fov": 56},
     "action_cam": {"offset": [1.5, 0.4, 7.0], "look": [0, 1.0, -3], "fov": 62},
     "lines": ["DISPATCH: This is it. The gang's boss is at Tower Square.",
               "DISPATCH: Five armed men. Every unit in the city is behind you, rider."],
     "chase": "RIDER: End of the road, boss!"},
]

# Widths along the street of what stands beside it (metres), and how far back from the
# pavement's edge its pivot stands (its depth / 2: the models' fronts face +Z).
FOOTPRINT = {
    "building_office": (12.6, 7.2), "building_apartment": (12.3, 5.8),
    "building_shops": (18.4, 5.8), "building_club": (14.4, 6.1),
    "building_warehouse": (24.6, 8.2), "containers": (14, 6), "crane": (20, 9),
}

ROAD_HALF = 6      # the road is x -6..6
WALK_EDGE = 10.5   # the pavement ends and the buildings begin at |x| = 10.5
STREET_BACK = -90  # the street runs from z = -90 ...
STREET_FRONT = 230  # ... to z = 230
CAR_X = 4.4        # the getaway car parks this far from the middle of the road
ASPHALT = [0.17, 0.17, 0.19, 1]
PAVEMENT = [0.50, 0.49, 0.47, 1]
KERB = [0.62, 0.61, 0.58, 1]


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


def glow(name, pos, color, size):
    """A soft light that never moves: one lasting additive particle."""
    return thing(name, [{"type": "ParticleEmitter", "rateOverTime": 0, "bursts": [[0, 1]],
                         "loop": False, "duration": 1, "startLifetime": [100000, 100000],
                         "startSpeed": [0, 0], "startSize": [size, size], "startColor": color,
                         "colorOverLifetime": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 1]],
                         "shape": "Point", "maxParticles": 1, "blending": "Additive",
                         "texture": "fx/glow"}], pos=pos)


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


# ---- the street ----

def side_row(names, side_x, facing, seed):
    """Buildings (or dock pieces) shoulder to shoulder along one side of the street."""
    out = []
    z = STREET_BACK + 6
    i = 0
    while z < STREET_FRONT - 10:
        kind = names[i % len(names)]
        width, depth = FOOTPRINT[kind]
        centre = z + width / 2
        x = side_x + facing * -depth  # facing: +1 the front looks toward +x
        yaw = 90 if facing > 0 else -90
        name = "%s%d" % (kind.replace("building_", "").title(), i + 1)
        if kind == "containers":
            colours = ["container_red", "container_blue", "container"]
            stack = []
            for row in range(3):
                for tier in range(1 + (row + i + seed) % 2):
                    stack.append(thing("Box%d_%d" % (row, tier),
                                       [model(colours[(row + tier + i) % 3])],
                                       pos=(row * 2.7 - 2.7, tier * 2.6, 0)))
            out.append(thing(name, [], stack, pos=(x, 0, centre)))
        elif kind == "crane":
            out.append(thing(name, [model("dock_crane")], pos=(x - facing * 10, 0, centre),
                             yaw=yaw))
        else:
            out.append(thing(name, [model(kind)], pos=(x, 0, centre), yaw=yaw))
        z += width + 1.5
        i += 1
    return out


def props(kinds, side, door_z):
    out = []
    if "lamps" in kinds:
        for n, z in enumerate(range(STREET_BACK + 10, STREET_FRONT, 24)):
            for s in (-1, 1):
                x = s * (ROAD_HALF + 1.2)
                out.append(thing("Lamp%d%s" % (n, "L" if s < 0 else "R"), [model("street_lamp")],
                                 pos=(x, 0, z + (12 if s > 0 else 0)), yaw=90 if s < 0 else -90))
    if "parked" in kinds:
        spots = [(-1, 18, "taxi"), (1, -14, "hatchback"), (1, 30, "van"), (-1, 44, "hatchback"),
                 (1, 64, "taxi"), (-1, -26, "van")]
        for n, (s, z, kind) in enumerate(spots):
            s = s * side
            out.append(thing("Parked%d" % (n + 1), [model(kind)],
                             pos=(s * -CAR_X, 0, z), yaw=0 if n % 2 else 180))
    if "trees" in kinds:
        for n, z in enumerate(range(STREET_BACK + 22, STREET_FRONT, 30)):
            s = -1 if n % 2 else 1
            out.append(thing("Tree%d" % (n + 1), [model("tree")],
                             pos=(s * (WALK_EDGE - 1.6), 0, z)))
    if "palms" in kinds:
        for n, z in enumerate(range(STREET_BACK + 16, STREET_FRONT, 22)):
            s = -1 if n % 2 else 1
            if abs(z - door_z) < 8:
                continue
            out.append(thing("Palm%d" % (n + 1), [model("palm")],
                             pos=(s * (WALK_EDGE - 1.4), 0, z), yaw=n * 47 % 360))
    if "crates" in kinds:
        for n, (x, z) in enumerate([(8.2, 14), (8.6, 15.3), (-8.4, 26), (8.0, -18), (-8.1, 40)]):
            out.append(thing("Crate%d" % (n + 1), [model("crate")], pos=(x, 0, z), yaw=n * 23))
    if "barriers" in kinds:
        for n, z in enumerate([120, 160]):
            out.append(thing("Roadblock%d" % (n + 1), [model("roadblock")],
                             pos=(side * 3.5, 0, z)))
    if "cones" in kinds:
        for n, z in enumerate(range(70, 100, 5)):
            out.append(thing("Cone%d" % (n + 1), [model("traffic_cone")],
                             pos=(-side * 2.8, 0, z)))
    if "signs" in kinds:
        out.append(thing("NitroSign", [model("spin_sign_body")],
                         [thing("Spinner", [model("spin_sign_spinner")], pos=(0, 4.35, 0))],
                         pos=(-side * (ROAD_HALF + 2.2), 0, 22), yaw=-side * 90))
    if "tower" in kinds:
        out.append(thing("LandmarkTower", [model("landmark_tower")], pos=(-45, 0, 250)))
    return out


def street(stage, index):
    side = stage["side"]
    length = STREET_FRONT - STREET_BACK
    mid = (STREET_FRONT + STREET_BACK) / 2
    objs = [
        # What the cars roll on (the robbers walk on Navigation/WalkArea, baked at load).
        thing("Ground", [{"type": "BoxCollider", "size": [120, 1, length + 40]}],
              pos=(0, -0.5, mid)),
        thing("Land", [mesh("plane", [0.30, 0.31, 0.30, 1], receiveShadows=True)],
              pos=(0, -0.02, mid), scale=(14, 1, (length + 40) / 10)),
        thing("Road", [mesh("box", ASPHALT)], pos=(0, 0.005, mid),
              scale=(2 * ROAD_HALF, 0.01, length)),
    ]
    for s, n in ((-1, "West"), (1, "East")):
        objs.append(thing("Pavement" + n, [mesh("box", PAVEMENT)],
                          pos=(s * (ROAD_HALF + WALK_EDGE) / 2, 0.06, mid),
                          scale=(WALK_EDGE - ROAD_HALF, 0.12, length)))
        objs.append(thing("Kerb" + n, [mesh("box", KERB)], pos=(s * ROAD_HALF, 0.07, mid),
                          scale=(0.3, 0.14, length)))
    for z in range(STREET_BACK, STREET_FRONT, 9):
        objs.append(thing("Dash%d" % (z - STREET_BACK), [mesh("box", [0.92, 0.88, 0.72, 1])],
                          pos=(0, 0.012, z), scale=(0.18, 0.01, 3.2)))
    # A zebra crossing just behind the getaway car.
    for n in range(6):
        objs.append(thing("Crossing%d" % (n + 1), [mesh("box", [0.9, 0.9, 0.88, 1])],
                          pos=(-5 + 2 * n, 0.012, stage["door_z"] - 9), scale=(1.0, 0.01, 3)))
    left = side_row(stage["left"], -WALK_EDGE, 1, index)
    right = side_row(stage["right"], WALK_EDGE, -1, index + 3)
    # The door the robbers come out of: a building of its own, its front on the pavement.
    width, depth = FOOTPRINT[stage["door_building"]]
    door_side = -WALK_EDGE if side > 0 else WALK_EDGE
    facing = 1 if side > 0 else -1
    door = thing("DoorBuilding", [model(stage["door_building"])],
                 pos=(door_side - facing * depth, 0, stage["door_z"]),
                 yaw=90 if facing > 0 else -90)
    # Keep the rows clear of the door building.
    row = left if side > 0 else right
    row[:] = [b for b in row if abs(b["position"][2] - stage["door_z"]) > width / 2 + 9]
    return [
        thing("Street", [], objs),
        thing("Buildings", [], left + right + [door]),
        thing("Props", [], props(stage["props"], side, stage["door_z"])),
    ]


# ---- the cars ----

def wheel_nodes(prefix, model_name, front, rear, half_track, axle):
    return [thing(n, [model(model_name)], pos=(x, axle, z))
            for n, x, z in (("WheelFL", -half_track, front), ("WheelFR", half_track, front),
                            ("WheelRL", -half_track, rear), ("WheelRR", half_track, rear))]


def getaway_car(path, pos, yaw, route):
    wheels = {"wheel" + w: ref(path + "/Wheel" + w) for w in ("FL", "FR", "RL", "RR")}
    car = {"type": "CarController", "topSpeed": 26, "acceleration": 8.5}
    car.update(wheels)
    return thing("Getaway", [
        {"type": "Rigidbody", "mass": 1500},
        {"type": "BoxCollider", "size": [1.9, 1.1, 4.7], "center": [0, 0.95, 0]},
        car,
        {"type": "CarAIController", "path": ref(route), "loop": False, "targetSpeed": 24,
         "cornerSpeed": 12, "lookAhead": 9, "enabled": False},
        {"type": "AudioSource", "clip": "carEngine", "loop": True, "volume": 0.8},
    ], [
        thing("Body", [model("gangster_car_body")]),
        thing("Gun", [model("gangster_car_gun")], pos=(0, 1.38, -0.2)),
        tyre_smoke("SmokeL", (-0.8, 0.3, -1.5)),
        tyre_smoke("SmokeR", (0.8, 0.3, -1.5)),
    ] + wheel_nodes(path, "gangster_car_wheel", 1.42, -1.42, 0.79, 0.36), pos=pos, yaw=yaw)


def police_bike(path, pos, route):
    """The rider on the police bike, driven by the AI car driver on a narrow chassis that cannot
    tip (its roll and pitch are held)."""
    return thing("PoliceBike", [
        {"type": "Rigidbody", "mass": 260, "freezeRotationX": True, "freezeRotationZ": True},
        {"type": "BoxCollider", "size": [0.6, 0.9, 2.0], "center": [0, 0.75, 0]},
        {"type": "CarController", "wheelbase": 1.42, "track": 0.56, "axleHeight": 0.31,
         "wheelRadius": 0.31, "topSpeed": 32, "acceleration": 11, "turnGrip": 12},
        {"type": "CarAIController", "path": ref(route), "loop": False, "targetSpeed": 30,
         "cornerSpeed": 14, "lookAhead": 10, "enabled": False},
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
    ], pos=pos)


# ---- the robbers ----

def robbers(stage, n, path):
    """The robbers of chase n in file out of the door, each with a way to a door of the car.
    Stage coordinates: the door building's front is at x = -WALK_EDGE * side."""
    side = stage["side"]
    door_z = stage["door_z"]
    car_z = door_z + 5
    # Where each one gets in: the kerb side doors first, then round the back to the far side.
    seats = [(-(CAR_X + 1.45), car_z + 0.9), (-(CAR_X + 1.45), car_z - 0.9),
             (-(CAR_X - 1.45), car_z - 0.6), (-CAR_X, car_z - 3.1), (-(CAR_X - 1.45), car_z + 1)]
    kinds = ["gunman", "gunman_thug"]
    walkers, paths = [], []
    for j in range(stage["robbers"]):
        start = (-(WALK_EDGE + 0.6 + 1.1 * j), door_z + 0.4 * (j % 2))
        out = (-(WALK_EDGE - 1.2), door_z + 0.8 + 0.3 * j)
        seat = seats[j % len(seats)]
        points = [out, seat]
        if j >= 2:  # round the boot to the road side
            points = [out, (-(CAR_X + 1.4), car_z - 3.4), (-CAR_X + 1.5, car_z - 3.2), seat]
        name = "Robber%d" % (j + 1)
        pts = [thing("P%d" % i, [], pos=(side * x, 0, z)) for i, (x, z) in enumerate(points)]
        paths.append(thing(name, [], pts))
        kind = kinds[j % 2]
        walkers.append(thing(name, [
            model(kind),
            {"type": "ClipAnimation", "source": "model:%s.glb" % kind,
             "clips": {"walk": {"speed": 1.45}}, "playAutomatically": "walk"},
            {"type": "NavMeshAgent", "speed": 2.5, "acceleration": 14, "angularSpeed": 720,
             "radius": 0.3, "avoidance": True},
            {"type": "NavMeshMovement", "MovingPoints": ref(path + "/Paths/" + name),
             "targetSwitchDistance": 0.7},
        ], pos=(side * start[0], 0, start[1]), yaw=90 * side))
    return thing("Chase%d" % n, [], [thing("Paths", [], paths)] + walkers, active=False)


# ---- the cameras ----

def cameras(stage, n, chase):
    day = DAY[stage["time"]]
    side = stage["side"]
    w, a = stage["walk_cam"], stage["action_cam"]
    lead = "Robbers/Chase%d/Robber1" % n
    cam = {"type": "Camera", "nearClip": 0.2, "farClip": 600, "clearColor": day["sky"]}
    walk = thing("WalkCam", [
        dict(cam, fieldOfView=w["fov"]),
        {"type": "CutsceneCamera", "lookAt": ref(lead), "lookOffset": [0, 1.2, 0],
         "smoothing": 1.6, "drift": [side * w["drift"][0], w["drift"][1], w["drift"][2]],
         "yieldTo": ref(chase + "/Cameras/CarActionCam")},
    ], pos=(side * w["at"][0], w["at"][1], w["at"][2]))
    offset = list(a["offset"])
    action = thing("CarActionCam", [
        dict(cam, fieldOfView=a["fov"], depth=1, enabled=False),
        {"type": "CutsceneCamera", "follow": ref(chase + "/Cars/Getaway"),
         "offset": [side * offset[0], offset[1], offset[2]],
         "lookAt": ref(chase + "/Cars/Getaway"), "lookOffset": a["look"], "smoothing": 5},
    ], pos=(0, 1, 0))
    return thing("Cameras", [], [walk, action])


def chase(stage, n):
    path = "Animations/Chase%d" % n
    side = stage["side"]
    day = DAY[stage["time"]]
    car_z = stage["door_z"] + 5
    routes = thing("Routes", [], [
        thing("Getaway", [], [
            thing("WP%d" % i, [], pos=(side * x, 0, z)) for i, (x, z) in
            enumerate([(-2.6, car_z + 14), (-1.8, car_z + 45), (-1.6, car_z + 110),
                       (-1.6, 215)])]),
        thing("Police", [], [
            thing("WP%d" % i, [], pos=(side * x, 0, z)) for i, (x, z) in
            enumerate([(2.0, car_z - 10), (-0.6, car_z + 24), (-1.4, car_z + 70),
                       (-1.6, 215)])]),
    ])
    cars = thing("Cars", [], [
        getaway_car(path + "/Cars/Getaway", (side * -CAR_X, 0, car_z), 0,
                    path + "/Routes/Getaway"),
        police_bike(path + "/Cars/PoliceBike", (side * 2.0, 0, car_z - stage["bike_back"]),
                    path + "/Routes/Police"),
    ])
    sun = thing("Sun", [
        {"type": "Light", "color": day["color"], "intensity": day["intensity"],
         "shadows": True, "shadowDistance": 70},
        {"type": "RenderSettings", "ambientColor": day["ambient"], "fog": True,
         "fogColor": day["fog"], "fogStart": day["fogStart"], "fogEnd": day["fogEnd"]},
    ], pitch=day["sun"][0], yaw=day["sun"][1])
    sounds = thing("Sounds", [{"type": "AudioSource", "clip": "tireSkid", "volume": 0.9}])
    extras = []
    if stage["time"] in ("night", "dusk"):
        # Lamps lit: a glow under each lamp head.
        for n_, z in enumerate(range(STREET_BACK + 10, STREET_FRONT, 24)):
            for s in (-1, 1):
                x = s * (ROAD_HALF + 1.2) - s * 1.5
                extras.append(glow("Glow%d%s" % (n_, "L" if s < 0 else "R"),
                                   (x, 5.75, z + (12 if s > 0 else 0)), [1, 0.78, 0.45, 0.7],
                                   3.2))
    stage_comp = {
        "type": "ChaseStage", "robbers": ref("Robbers/Chase%d" % n),
        "titleCard": ref("Canvas/TitleCard"),
        "levelTitle": [ref("Canvas/TitleCard/Level"), ref("Canvas/TitleCard/LevelShadow")],
        "districtTitle": [ref("Canvas/TitleCard/District"),
                          ref("Canvas/TitleCard/DistrictShadow")],
        "district": stage["district"], "titleSeconds": 3.2,
        "subtitle": ref("Canvas/Letterbox/Bottom/Subtitle"),
        "lines": stage["lines"], "lineSeconds": 2.6, "chaseLine": stage["chase"],
        "chaseSounds": [{"ref": path + "/Cars/Getaway"},
                        {"ref": path + "/Cars/PoliceBike"},
                        {"ref": path + "/Sounds"}],
        "chaseEffects": [{"ref": path + "/Cars/Getaway/SmokeL"},
                         {"ref": path + "/Cars/Getaway/SmokeR"}],
    }
    return thing("Chase%d" % n, [stage_comp], [
        sun, thing("Lights", [], extras) if extras else None,
    ] + street(stage, n) + [routes, cars, cameras(stage, n, path), sounds], active=False)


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
    animations = [chase(s, i + 1) for i, s in enumerate(STAGES)]
    robber_sets = [robbers(s, i + 1, "Robbers/Chase%d" % (i + 1)) for i, s in enumerate(STAGES)]
    manager = {
        "type": "AnimationManager", "LoadingScreen": ref("Canvas/Loading"),
        "Animations": [ref("Animations/Chase%d" % (i + 1)) for i in range(len(STAGES))],
        "progressBars": [ref("Canvas/Loading/Bar/Fill"), ref("Canvas/Letterbox/Bottom/Progress")],
        "progressText": ref("Canvas/Loading/Status"),
    }
    return {
        "comment": "The chase cut-scene that loads the level: one chase per level place under "
                   "Animations, their robbers under Robbers. " + GENERATED,
        "objects": [
            obj("SceneManager", [manager, {"type": "AnimationScene", "Robbers": ref("Robbers")}]),
            obj("Navigation", [{"type": "NavMeshSettings", "cellSize": 0.25, "agentRadius": 0.3,
                                "tileSize": 0}], [
                thing("WalkArea", [{"type": "BoxCollider",
                                    "size": [2 * WALK_HALF, 1, 2 * WALK_HALF]}],
                      pos=(0, -0.5, 0)),
            ]),
            obj("Animations", [], animations),
            obj("Robbers", [], robber_sets),
            obj("Canvas", [{"type": "Canvas"}], [
                title_card(),
                letterbox(),
                loading_screen(),
            ]),
        ],
    }


def main():
    write(os.path.join(SCENES, "animation_scene.json"), scene())


if __name__ == "__main__":
    main()
