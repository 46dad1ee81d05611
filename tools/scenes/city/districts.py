"""The five districts of the city, one per level position:

1. the club district: a night grid of neon streets round Club Square, the club on its south
   side and the palm boulevard in front of it;
2. downtown: the police headquarters on Justice Square inside a ring road, radial avenues out
   to an outer loop, grey day (the arrest: a prisoner walks to the van);
3. the docks and the country-side sea port: the quay with its cranes, container stacks and a
   ship on the sea, warehouse streets behind it and the coast road in from the fields, at dusk;
4. the industrial zone: a winding loop road round factory yards, halls and chimneys in smoke;
5. the main city tower: a palm avenue up to the round Tower Plaza and the landmark tower in a
   golden evening, with the air corridor of the flying level round it.

Each `districtN()` returns a District: the plan, the scene's root objects and the figures of
the city.
"""

import math

from . import geom as g
from . import routes as rt
from .kit import box_collider, mesh, model_object, obj
from .plan import Mood, Plan, PlanError, count_objects, rgba, triangles_of


class District:
    """A built city: `roots` are its scene's root objects (Navigation, Sun, City, Routes), `info`
    its figures (objects, triangles, sky colour, fog end, the rider's start)."""

    def __init__(self, number, title, plan, roots, info):
        self.number = number
        self.title = title
        self.plan = plan
        self.roots = roots
        self.info = info

    def find(self, path):
        """The scene object at `path` ("Routes/Gangster1"), or None."""
        names = path.split("/")
        level = self.roots
        found = None
        for name in names:
            found = next((o for o in level if o["name"] == name), None)
            if found is None:
                return None
            level = found.get("children", [])
        return found

    def place(self, path):
        """Where the object at `path` stands, as ((x, y, z), yaw in degrees): routes are never
        nested in turned parents, so offsets simply add up."""
        names = path.split("/")
        x = y = z = 0.0
        yaw = 0.0
        for k in range(1, len(names) + 1):
            o = self.find("/".join(names[:k]))
            if o is None:
                raise KeyError("city%d has no %s" % (self.number, path))
            px, py, pz = o.get("position", [0, 0, 0])
            x, y, z = x + px, y + py, z + pz
            yaw = o.get("rotation", [0, 0, 0])[1]
        return (x, y, z), yaw

    def points(self, path):
        """The way-points of the route at `path`, in order, in world coordinates."""
        o = self.find(path)
        if o is None:
            raise KeyError("city%d has no %s" % (self.number, path))
        return [self.place(path + "/" + c["name"])[0] for c in o.get("children", [])]


def spin_sign(name, position, yaw=0.0, boost=1.0):
    """A NITRO sign whose board turns on its own child ("Spinner"), for ObjectRotation."""
    c = [boost, boost, boost, 1]
    return obj(name, position, yaw, None,
               [mesh("model:spin_sign_body.glb", c), box_collider((0.5, 4.4, 0.5), (0, 2.2, 0))],
               [obj("Spinner", (0, 4.35, 0), 0, None,
                    [mesh("model:spin_sign_spinner.glb", c)])])


def box_part(name, position, size, color, yaw=0.0, collider=True, shadows=True, texture=None,
             tiling=None):
    comps = [mesh("box", rgba(color), texture, tiling, shadows=shadows)]
    if collider:
        comps.append(box_collider((1, 1, 1)))
    return obj(name, position, yaw, size, comps)


def cylinder_part(name, position, radius, height, color, collider=True, shadows=True):
    """An upright cylinder standing on `position` (its collider a box round it)."""
    comps = [mesh("cylinder", rgba(color), shadows=shadows)]
    if collider:
        comps.append(box_collider((1.414 * 0.72, 1, 1.414 * 0.72)))
    return obj(name, (position[0], position[1] + height / 2, position[2]), 0,
               (2 * radius, height / 2, 2 * radius), comps)


def finish(number, title, plan, route_objects, rider_start):
    city = plan.build_result
    nav, sun = plan.environment()
    roots = [nav, sun, obj("City", children=city), obj("Routes", children=route_objects)]
    objects = sum(count_objects(o) for o in roots)
    triangles = sum(triangles_of(o) for o in roots)
    m = plan.mood
    info = {
        "objects": objects,
        "triangles": triangles,
        "buildings": len(next(c for c in city if c["name"] == "Buildings").get("children", [])),
        "sky": m.sky,
        "fogEnd": m.fog_end,
        "riderStart": rider_start,
    }
    return District(number, title, plan, roots, info)


def rider_start(plan, p, yaw):
    if not plan.on_road(p, 0.01):
        raise PlanError("%s: the rider's start (%.1f, %.1f) is off the carriageway" %
                        (plan.name, p[0], p[1]))
    return rt.spot("RiderStart", p, yaw)


def gangsters_and_traffic(plan, gangsters, traffic):
    out = []
    for i, (nodes, closed) in enumerate(gangsters):
        name = "Gangster%d" % (i + 1)
        out.append(rt.chain(name, plan.lane_route(nodes, closed, what=name)))
    for i, (nodes, closed) in enumerate(traffic):
        name = "Traffic%d" % (i + 1)
        out.append(rt.chain(name, plan.lane_route(nodes, closed, what=name)))
    return out


def gunmen(plan, posts):
    children = []
    for i, pts in enumerate(posts):
        name = "Post%d" % (i + 1)
        for p in pts:
            if not (plan.on_walk(p, 0.01) or plan.on_road(p, 0.01)):
                raise PlanError("%s: gunmen %s way-point (%.1f, %.1f) is off the streets" %
                                (plan.name, name, p[0], p[1]))
        children.append(rt.chain(name, rt.there_and_back(pts)))
    return obj("Gunmen", children=children)


def obstacles(plan, spots):
    children = []
    for i, (p, yaw) in enumerate(spots):
        if not plan.on_road(p, 0.01):
            raise PlanError("%s: obstacle spot %d (%.1f, %.1f) is off the carriageway" %
                            (plan.name, i + 1, p[0], p[1]))
        children.append(rt.spot("Spot%d" % (i + 1), p, yaw))
    return obj("Obstacles", children=children)


def animation_chase(plan, walk, car, car_yaw, chase_nodes):
    for p in walk:
        if not (plan.on_walk(p, 0.01) or plan.on_road(p, 0.01)):
            raise PlanError("%s: the robbers' way-point (%.1f, %.1f) is off the streets" %
                            (plan.name, p[0], p[1]))
    if not plan.on_road(car, 0.01):
        raise PlanError("%s: the getaway car (%.1f, %.1f) is off the carriageway" %
                        (plan.name, car[0], car[1]))
    chase = plan.lane_route(chase_nodes, False, step=30, what="AnimationChase/CarChase")
    return obj("AnimationChase", children=[
        rt.chain("RobbersWalk", walk),
        rt.spot("GetawayCar", car, car_yaw),
        rt.chain("CarChase", [car] + chase[1:]),
    ])


def plain(palette, share=0.2):
    """The palette of the side streets: the same buildings, but the detailed models only now and
    then (a model costs fifty times a plain block's triangles and a draw call per part)."""
    return [dict(e, weight=e.get("weight", 1.0) * share) if "model" in e else e for e in palette]


def grid_street(plan, name, fixed, axis, stops, **kw):
    """A straight street through the junctions `stops` along x (axis "x", at z = fixed) or
    along z (axis "z", at x = fixed)."""
    pts = [(s, fixed) if axis == "x" else (fixed, s) for s in stops]
    return plan.street(name, pts, **kw)


# ---------------------------------------------------------------------------------------------
# 1. The club district


NIGHT_NEON = (0.7, [(3.2, 0.5, 2.2), (0.4, 2.6, 3.2), (3.2, 2.0, 0.4), (2.2, 0.5, 3.2)])


def district1():
    mood = Mood(sky=(0.05, 0.045, 0.12), ambient=(0.34, 0.3, 0.5), sun_color=(0.55, 0.62, 0.95),
                sun_intensity=0.5, sun_rotation=(55, 150, 0), fog_start=50, fog_end=250,
                shadows=True, shadow_strength=0.45, ground=(0.1, 0.1, 0.12),
                asphalt=(0.16, 0.16, 0.2), walk=(0.36, 0.33, 0.42), kerb=(0.6, 0.58, 0.66),
                lines=(1.5, 1.5, 1.4), yellow=(1.8, 1.3, 0.4), wall=(0.2, 0.18, 0.24),
                lamp_glow=(3.2, 2.6, 1.5), night=True, building_boost=1.0,
                wall_texture="city/wall_brick", wall_period=4.0)
    night_blocks = {"texture": "city/facade_night", "width": (10, 20), "depth": (12, 18),
                    "height": (9, 30), "weight": 3.0, "floor": 3.3, "bay": 3.4, "name": "Block",
                    "tints": [(1, 1, 1), (0.9, 0.95, 1.15), (1.15, 0.95, 1.05)],
                    "boost": 1.5, "neon": NIGHT_NEON, "roof": (0.08, 0.08, 0.1)}
    night_blocks_b = dict(night_blocks, texture="city/facade_night_b", weight=2.0,
                          height=(12, 36))
    palette = [
        {"model": "building_shops", "weight": 2.0, "name": "Shops", "neon": NIGHT_NEON,
         "tints": [(1.1, 1.0, 1.2), (0.95, 0.95, 1.2), (1.2, 1.0, 1.1)]},
        {"model": "building_apartment", "weight": 1.2, "name": "Flats",
         "tints": [(0.5, 0.46, 0.62), (0.45, 0.45, 0.55)], "neon": NIGHT_NEON},
        {"model": "building_office", "weight": 0.6, "name": "Tower", "height": (0.7, 1.05),
         "tints": [(0.55, 0.55, 0.75), (0.6, 0.52, 0.75)]},
        night_blocks, night_blocks_b,
    ]
    plan = Plan("city1", mood, 101, plain(palette), (-185, -185, 185, 155))
    plan.small = [dict(night_blocks, width=(5, 12), depth=(6, 10), height=(4, 9), weight=0,
                       name="Kiosk")]
    xs = [-150, -50, 50, 150]
    zs = [-150, -60, 30, 120]
    grid_street(plan, "SunsetStrip", -150, "x", xs, lamps=30, zebra=True)
    grid_street(plan, "VelvetStreet", -60, "x", xs, lamps=30, zebra=True)
    grid_street(plan, "NeonBoulevard", 30, "x", xs, width=22, lanes=2, median=3.0, palms=16,
                palette=palette,
                lamps=26, zebra=True)
    grid_street(plan, "MidnightRow", 120, "x", xs, lamps=30)
    grid_street(plan, "BassLane", -150, "z", zs, lamps=34)
    grid_street(plan, "DiscoDrive", -50, "z", zs, lamps=28, zebra=True, palette=palette)
    grid_street(plan, "ClubStreet", 50, "z", zs, lamps=28, zebra=True, palette=palette)
    grid_street(plan, "EchoAvenue", 150, "z", zs, lamps=34)

    # Club Square: the open middle of the central block, the club on its south side.
    plan.plaza("ClubSquare", g.rect((0, 2.75), (81, 25.5)), (0.3, 0.25, 0.38),
               edges=["buildings", "buildings", "buildings", "buildings"], palette=palette)
    club_at = (0, 0, -16.5)
    plan.landmark(model_object("Club", "building_club", club_at, 0, [1.9, 1.9, 1.9, 1]),
                  "building_club", club_at, 0)
    # A neon frame round the door and the sign: bright strips in front of the club's own.
    for i, (x, c) in enumerate(((-7.4, (0.4, 2.8, 3.4)), (7.4, (3.4, 0.5, 2.4)))):
        plan.landmark(box_part("ClubNeon%d" % (i + 1), (x, 4.6, -10.1), (0.2, 8.4, 0.2),
                               c, collider=False, shadows=False))
    for i, (x, z) in enumerate(((-14, -4), (14, -4))):
        plan.landmark(spin_sign("NitroSign%d" % (i + 1), (x, 0, z), 0, 1.6))
        plan.reserve(g.rect((x, z), (1, 1)))
    for i, (x, z) in enumerate(((-30, 8), (-22, -3), (22, -3), (30, 8), (-34, -6), (34, -6))):
        plan.landmark(model_object("SquarePalm%d" % (i + 1), "palm", (x, 0, z), i * 60))
    for i, (x, z) in enumerate(((-38, 13), (38, 13), (-38, -8), (38, -8))):
        lamp = model_object("SquareLamp%d" % (i + 1), "street_lamp", (x, 0, z),
                            90 if x < 0 else -90)
        lamp["children"] = [obj("Glow", (0, 5.83, 1.5), 0, (0.3, 0.05, 0.6),
                                [mesh("box", rgba(mood.lamp_glow), shadows=False,
                                      receive=False)])]
        plan.landmark(lamp)

    # Moon Park: a fenced block of trees and a pond south-east of the square.
    plan.zone(g.rect((100, -105), (80, 70)), "fence")
    plan.landmark(cylinder_part("Pond", (100, -0.05, -105), 14, 0.1, (0.1, 0.2, 0.45),
                                collider=False, shadows=False))
    k = 0
    for x in range(68, 136, 12):
        for z in range(-132, -76, 11):
            if math.hypot(x - 100, z + 105) < 18:
                continue
            k += 1
            plan.landmark(model_object("ParkTree%d" % k, "tree", (x + (k * 7) % 5 - 2, 0,
                                                                  z + (k * 3) % 4 - 2), k * 41))

    plan.build_result = plan.build()

    start = rider_start(plan, (-47, -132), 0)
    routes = [start]
    routes += gangsters_and_traffic(plan, [
        ([(-50, -60), (50, -60), (50, 30), (-50, 30)], True),
        ([(-150, -150), (150, -150), (150, 120), (-150, 120)], True),
        ([(-50, -150), (-50, 120), (50, 120), (50, -150)], True),
        ([(150, -60), (-150, -60), (-150, 30), (150, 30)], True),
    ], [
        ([(-150, -150), (-150, -60), (-50, -60), (-50, -150)], True),
        ([(50, 30), (150, 30), (150, 120), (50, 120)], True),
        ([(-150, 30), (-150, 120), (-50, 120), (-50, 30)], True),
        ([(50, -150), (50, -60), (150, -60), (150, -150)], True),
        ([(-50, 30), (50, 30), (50, 120), (-50, 120)], True),
        ([(150, 120), (150, -150), (-150, -150), (-150, 120)], True),
    ])
    routes.append(gunmen(plan, [
        [(-26, -5), (-12, 2), (0, 6), (12, 2), (26, -5)],
        [plan.street_point("VelvetStreet", 0, t, -8) for t in (0.25, 0.45, 0.65)],
        [plan.street_point("ClubStreet", 2, t, 8) for t in (0.2, 0.45, 0.7)],
        [plan.street_point("NeonBoulevard", 2, t, 13) for t in (0.2, 0.5, 0.8)],
        [plan.street_point("MidnightRow", 1, t, -8) for t in (0.3, 0.5, 0.7)],
    ]))
    routes.append(obstacles(plan, [
        ((-47, -100), 0), ((-103, -63), 90), ((53, 80), 0), ((100, -147), 90),
        ((-100, 117), 90), ((147, -20), 0),
    ]))
    routes.append(animation_chase(plan, [(0, -9.5), (0, -3), (3, 8), (7, 16.5)],
                                  (8, 21.4), 90, [(8, 30), (50, 30), (50, 120), (-50, 120)]))
    return finish(1, "Club district", plan, routes, start)


# ---------------------------------------------------------------------------------------------
# Shared pieces


def lamp_with_glow(name, position, yaw, mood):
    lamp = model_object(name, "street_lamp", position, yaw)
    if mood.lamp_glow:
        lamp["children"] = [obj("Glow", (0, 5.83, 1.5), 0, (0.3, 0.05, 0.6),
                                [mesh("box", rgba(mood.lamp_glow), shadows=False,
                                      receive=False)])]
    return lamp


def container_stack(plan, name, origin, yaw, cols, rows, heights, colors):
    """Stacked containers as ribbed boxes (a pile is one box; the ribs are a picture), `cols`
    along the containers' length and `rows` side by side, `heights[k]` high for pile k."""
    piles = []
    k = 0
    for c in range(cols):
        for r in range(rows):
            h = heights[k % len(heights)]
            color = colors[k % len(colors)]
            k += 1
            if h <= 0:
                continue
            local = ((r - (rows - 1) / 2) * 2.7, (c - (cols - 1) / 2) * 12.7)
            p = g.add(origin, g.rotate(local, yaw))
            piles.append(obj("Pile%d" % k, (p[0], h * 2.59 / 2, p[1]), yaw,
                             (2.44, h * 2.59, 12.2),
                             [mesh("box", rgba(color), "city/container_ribs", (3, h)),
                              box_collider((1, 1, 1))]))
    size = (rows * 2.7, cols * 12.7)
    plan.reserve(g.rect(origin, size, yaw), name)
    return obj(name, children=piles)


def chimney(plan, name, at, height, color, smoke=None):
    """A factory chimney with two bands and its smoke puffs; "SmokeTop" marks where smoke
    rises, for an effect."""
    r = 2.2
    parts = [cylinder_part("Stack", (0, 0, 0), r, height, color),
             cylinder_part("BandLow", (0, height * 0.55, 0), r + 0.15, 1.2, (0.75, 0.2, 0.15),
                           collider=False),
             cylinder_part("BandHigh", (0, height - 3, 0), r + 0.15, 1.2, (0.8, 0.8, 0.78),
                           collider=False),
             obj("SmokeTop", (0, height + 0.5, 0))]
    if smoke:
        for i, (dx, dy, size) in enumerate(((0.5, 3, 5), (2.5, 8, 8), (6, 14, 11))):
            parts.append(obj("Smoke%d" % (i + 1), (dx, height + dy, dx * 0.5), 0,
                             (size, size * 0.7, size),
                             [mesh("sphere", rgba(smoke, 0.55 - 0.1 * i), shadows=False,
                                   receive=False)]))
    plan.reserve(g.rect(at, (2 * r + 1, 2 * r + 1)), name, plaza_ok=False)
    return obj(name, (at[0], 0, at[1]), 0, None, None, parts)


def tank(plan, name, at, radius, height, color):
    plan.reserve(g.rect(at, (2 * radius, 2 * radius)), name)
    return obj(name, (at[0], 0, at[1]), 0, None, None, [
        cylinder_part("Shell", (0, 0, 0), radius, height, color),
        cylinder_part("Cap", (0, height, 0), radius * 0.6, 0.8, (0.5, 0.5, 0.52),
                      collider=False)])


# ---------------------------------------------------------------------------------------------
# 2. Downtown


def district2():
    mood = Mood(sky=(0.7, 0.74, 0.78), ambient=(0.5, 0.52, 0.56), sun_color=(0.96, 0.96, 0.95),
                sun_intensity=0.7, sun_rotation=(58, -35, 0), fog_start=70, fog_end=300,
                shadow_strength=0.4, ground=(0.42, 0.44, 0.42), asphalt=(0.3, 0.31, 0.33),
                walk=(0.62, 0.62, 0.6), kerb=(0.78, 0.78, 0.76), lines=(0.93, 0.93, 0.9),
                yellow=(0.93, 0.78, 0.25), wall=(0.85, 0.85, 0.85),
                wall_texture="city/wall_concrete", wall_period=6.0)
    grey = [(1, 1, 1), (0.85, 0.88, 0.95), (0.95, 0.92, 0.85), (0.75, 0.78, 0.8)]
    palette = [
        {"model": "building_office", "weight": 2.0, "name": "Tower", "height": (0.8, 1.35),
         "tints": grey},
        {"model": "building_apartment", "weight": 1.2, "name": "Flats",
         "tints": [(1, 1, 1), (0.85, 0.88, 0.92), (1.0, 0.9, 0.85)]},
        {"model": "building_shops", "weight": 1.0, "name": "Shops", "tints": [(1, 1, 1)]},
        {"texture": "city/facade_office", "width": (12, 22), "depth": (12, 20),
         "height": (14, 40), "weight": 2.2, "floor": 3.4, "bay": 3.0, "name": "Offices",
         "tints": grey, "roof": (0.35, 0.36, 0.38)},
        {"texture": "city/facade_brick", "width": (10, 18), "depth": (10, 16),
         "height": (10, 22), "weight": 1.2, "floor": 3.2, "bay": 3.6, "name": "Brick",
         "tints": [(1, 1, 1), (0.9, 0.85, 0.8)], "roof": (0.3, 0.28, 0.27)},
    ]
    plan = Plan("city2", mood, 202, plain(palette), (-205, -205, 205, 205))
    plan.small = [{"texture": "city/facade_brick", "width": (5, 12), "depth": (6, 10),
                   "height": (4, 10), "weight": 0, "floor": 3.2, "bay": 3.6, "name": "Corner",
                   "roof": (0.3, 0.28, 0.27)}]
    ring = [(0, -90), (60, -90), (75, -75), (90, -60), (90, 0), (90, 60), (75, 75), (60, 90),
            (0, 90), (-60, 90), (-75, 75), (-90, 60), (-90, 0), (-90, -60), (-75, -75),
            (-60, -90), (0, -90)]
    plan.street("RingRoad", ring, width=14, lamps=26, trees=26, zebra=True, palette=palette)
    plan.street("NorthAvenue", [(0, 90), (0, 175)], width=14, lamps=28, trees=28)
    plan.street("SouthAvenue", [(0, -175), (0, -90)], width=14, lamps=28, trees=28, zebra=True,
                palette=palette)
    plan.street("EastStreet", [(90, 0), (175, 0)], lamps=30)
    plan.street("WestStreet", [(-175, 0), (-90, 0)], lamps=30)
    outer = [(-175, -175), (0, -175), (175, -175), (175, 0), (175, 175), (0, 175), (-175, 175),
             (-175, 0), (-175, -175)]
    plan.street("OuterLoop", outer, lamps=34)
    for name, a, b in (("NorthEastWay", (75, 75), (175, 175)),
                       ("SouthEastWay", (75, -75), (175, -175)),
                       ("SouthWestWay", (-75, -75), (-175, -175)),
                       ("NorthWestWay", (-75, 75), (-175, 175))):
        plan.street(name, [a, b], lamps=0, trees=24)

    # Justice Square: everything inside the ring, the police headquarters on its north side.
    square = g.inset(g.ccw(ring[:-1]), 9.5)
    plan.plaza("JusticeSquare", square, (0.66, 0.64, 0.6))
    hq = (0, 0, 46)
    plan.landmark(model_object("PoliceHQ", "building_office", hq, 180, [0.78, 0.85, 1.0, 1],
                               (1, 1.2, 1)),
                  "building_office", hq, 180, (1, 1.2, 1))
    for i, x in enumerate((-15.5, 15.5)):
        wing = box_part("HQWing%d" % (i + 1), (x, 6, 47), (18.4, 12, 14), (0.8, 0.84, 0.95),
                        180, texture="city/facade_office", tiling=(6, 4))
        wing["children"] = [
            obj("Stripe", (0, 0.15, -0.505), 0, (1.0, 0.06, 0.02),
                [mesh("box", rgba((0.1, 0.25, 0.7)), shadows=False)]),
            obj("Roof", (0, 0.52, 0), 0, (1.02, 0.04, 1.03),
                [mesh("box", rgba((0.3, 0.32, 0.36)))])]
        plan.landmark(wing)
        plan.reserve(g.rect((x, 47), (18.4, 14)), wing["name"])
    # The entrance: steps, a blue sign board and the light bar over the door.
    plan.landmark(box_part("HQSteps", (0, 0.15, 38.6), (10, 0.3, 2.6), (0.7, 0.7, 0.68),
                           collider=False))
    plan.landmark(box_part("HQSign", (0, 6.6, 39.55), (8, 1.4, 0.3), (0.12, 0.3, 0.85),
                           collider=False))
    plan.landmark(box_part("HQSignBand", (0, 6.6, 39.35), (7.4, 0.3, 0.12), (1.6, 1.6, 1.6),
                           collider=False, shadows=False))
    for i, (x, c) in enumerate(((-1.2, (0.2, 0.35, 2.5)), (1.2, (2.5, 0.2, 0.2)))):
        plan.landmark(box_part("HQLight%d" % (i + 1), (x, 4.3, 38.9), (2.2, 0.35, 0.4), c,
                               collider=False, shadows=False))
    for i, x in enumerate((-9, 0, 9)):
        plan.landmark(cylinder_part("FlagPole%d" % (i + 1), (x, 0, 33), 0.12, 12,
                                    (0.85, 0.85, 0.85)))
        plan.landmark(box_part("Flag%d" % (i + 1), (x + 1.2, 10.8, 33), (2.3, 1.4, 0.05),
                               [(0.15, 0.3, 0.8), (0.9, 0.9, 0.9), (0.8, 0.15, 0.15)][i],
                               collider=False))
    # A fountain and trees on the square, benches round it.
    plan.landmark(cylinder_part("FountainBasin", (0, 0, -25), 7, 0.7, (0.7, 0.7, 0.68)))
    plan.landmark(cylinder_part("FountainWater", (0, 0.05, -25), 6.3, 0.7, (0.3, 0.5, 0.75),
                                collider=False))
    plan.landmark(cylinder_part("FountainColumn", (0, 0, -25), 0.8, 4.5, (0.8, 0.78, 0.74)))
    plan.reserve(g.rect((0, -25), (14, 14)), "fountain")
    k = 0
    for x, z in ((-50, -46), (-38, -54), (-26, -46), (-44, -55), (-32, -44), (26, -46),
                 (38, -54), (50, -46), (32, -44), (44, -55), (-55, -20), (55, -20), (-55, -5),
                 (55, -5), (-55, 10), (55, 10), (-45, 25), (45, 25)):
        k += 1
        plan.landmark(model_object("SquareTree%d" % k, "tree", (x, 0, z), k * 47))
    for i, (x, z, yaw) in enumerate(((-10, -17, 0), (10, -17, 0), (-10, -33, 180),
                                     (10, -33, 180))):
        plan.landmark(box_part("Bench%d" % (i + 1), (x, 0.25, z), (3, 0.5, 0.8),
                               (0.45, 0.3, 0.2), yaw))
    for i, (x, z) in enumerate(((-30, -40), (30, -40), (-30, 0), (30, 0), (-20, 20), (20, 20))):
        plan.landmark(lamp_with_glow("SquareLamp%d" % (i + 1), (x, 0, z), 0, mood))
    # Lawns under the square's trees and a statue on a plinth.
    for i, (x, z, w, d) in enumerate(((-38, -50, 32, 16), (38, -50, 32, 16), (-55, -5, 10, 36),
                                      (55, -5, 10, 36), (-45, 25, 10, 10), (45, 25, 10, 10))):
        plan.landmark(box_part("Lawn%d" % (i + 1), (x, -0.01, z), (w, 0.06, d),
                               (0.3, 0.5, 0.25), collider=False, shadows=False))
    plan.landmark(box_part("StatuePlinth", (-20, 1, 10), (4, 2, 4), (0.72, 0.7, 0.66)))
    plan.landmark(obj("Statue", (-20, 3.6, 10), 200, (1.0, 1.6, 1.0),
                      [mesh("capsule", rgba((0.45, 0.35, 0.2)))]))
    plan.reserve(g.rect((-20, 10), (4, 4)), "statue")
    # A park in the south-east block behind a hedge.
    plan.zone([(100, -11), (165, -11), (165, -130)], "fence")
    for i, (x, z) in enumerate(((120, -25), (135, -30), (150, -28), (155, -50), (152, -75),
                                (140, -48), (157, -100))):
        plan.landmark(model_object("ParkTree%d" % (i + 1), "tree", (x, 0, z), i * 71))

    plan.build_result = plan.build()

    start = rider_start(plan, (3.5, -160), 0)
    routes = [start]
    routes += gangsters_and_traffic(plan, [
        ([(0, -90), (90, 0), (0, 90), (-90, 0), (0, -90)], True),
        ([(-175, -175), (175, -175), (175, 175), (-175, 175)], True),
        ([(0, -175), (0, -90), (90, 0), (175, 0), (175, -175)], True),
        ([(-175, 0), (-90, 0), (0, 90), (0, 175), (-175, 175)], True),
    ], [
        ([(0, -90), (-90, 0), (0, 90), (90, 0), (0, -90)], True),
        ([(-175, -175), (-175, 175), (175, 175), (175, -175)], True),
        ([(0, 90), (0, 175), (175, 175), (175, 0), (90, 0)], True),
        ([(0, -90), (0, -175), (-175, -175), (-175, 0), (-90, 0)], True),
        ([(75, 75), (175, 175), (175, 0), (90, 0)], True),
        ([(-75, -75), (-175, -175), (0, -175), (0, -90)], True),
    ])
    routes.append(gunmen(plan, [
        [(-40, -10), (-50, 5), (-40, 20)],
        [(40, -10), (50, 5), (40, 20)],
        [plan.street_point("NorthAvenue", 0, t, 9) for t in (0.2, 0.5, 0.8)],
        [plan.street_point("EastStreet", 0, t, -8) for t in (0.2, 0.5, 0.8)],
        [plan.street_point("SouthAvenue", 0, t, -9) for t in (0.25, 0.5, 0.75)],
        [plan.street_point("OuterLoop", 6, t, -8) for t in (0.3, 0.5, 0.7)],
    ]))
    # The prisoner's walk from the headquarters' door across the square to the van.
    walker = [(0, 37.5), (0, 28), (5, 16), (8, 9)]
    for p in walker:
        if not plan.on_walk(p):
            raise PlanError("city2: the walker's way-point (%g, %g) is off the square" % p)
    routes.append(rt.chain("Walker", walker))
    routes.append(rt.spot("WalkerVan", (8, 5.5), 180))
    routes.append(obstacles(plan, [
        ((3.5, -120), 0), ((-3.5, 130), 0), ((130, 3), 90), ((-130, -3), 90),
        ((-100, -178), 90), ((178, 80), 0),
    ]))
    routes.append(animation_chase(plan, [(-10.6, -134), (-9.5, -131), (-6.5, -129)],
                                  (-3.5, -128), 180,
                                  [(0, -128), (0, -175), (-175, -175), (-175, 0)]))
    return finish(2, "Downtown", plan, routes, start)


# ---------------------------------------------------------------------------------------------
# 3. The docks and the country-side sea port


def district3():
    mood = Mood(sky=(0.93, 0.6, 0.45), ambient=(0.5, 0.4, 0.42), sun_color=(1.0, 0.66, 0.4),
                sun_intensity=0.95, sun_rotation=(14, 115, 0), fog_start=60, fog_end=300,
                shadow_strength=0.55, ground=(0.33, 0.42, 0.24), asphalt=(0.26, 0.25, 0.27),
                walk=(0.55, 0.5, 0.47), kerb=(0.7, 0.66, 0.6), lines=(0.95, 0.9, 0.8),
                yellow=(1.0, 0.8, 0.3), wall=(0.85, 0.8, 0.75), lamp_glow=(2.2, 1.8, 1.1),
                wall_texture="city/facade_factory", wall_period=4.0)
    palette = [
        {"model": "building_warehouse", "weight": 3.0, "name": "Warehouse",
         "tints": [(1, 1, 1), (0.9, 0.8, 0.75), (0.85, 0.95, 0.9), (1.05, 0.95, 0.8)]},
        {"model": "building_shops", "weight": 0.5, "name": "Shops"},
        {"model": "building_apartment", "weight": 0.5, "name": "Flats",
         "tints": [(0.95, 0.85, 0.8)]},
        {"texture": "city/facade_factory", "width": (14, 30), "depth": (14, 22),
         "height": (7, 13), "weight": 2.0, "floor": 6.0, "bay": 4.0, "name": "Shed",
         "tints": [(1, 1, 1), (0.8, 0.9, 1.0), (1.0, 0.85, 0.75)], "roof": (0.45, 0.45, 0.48)},
        {"texture": "city/facade_brick", "width": (10, 18), "depth": (10, 16),
         "height": (8, 16), "weight": 1.0, "floor": 3.2, "bay": 3.6, "name": "Brick",
         "roof": (0.3, 0.28, 0.27)},
    ]
    plan = Plan("city3", mood, 303, plain(palette, 0.4), (-200, -205, 200, 140))
    plan.small = [{"texture": "city/facade_factory", "width": (5, 12), "depth": (6, 10),
                   "height": (4, 7), "weight": 0, "floor": 6.0, "bay": 4.0, "name": "Hut",
                   "tints": [(1.0, 0.85, 0.75), (0.8, 0.9, 1.0)], "roof": (0.45, 0.45, 0.48)}]
    plan.ground_boxes = [(-200, -205, 200, 140), (-82, 139, -58, 200)]
    plan.land = (-1000, -1000, 1000, 140)
    plan.street("QuayRoad", [(-190, 80), (-140, 80), (-40, 80), (60, 80), (150, 80), (190, 80)],
                width=14, pavement=3, lamps=30, ends="wall", palette=palette)
    plan.street("DockStreet", [(-190, 0), (-140, 0), (-40, 0), (60, 0), (150, 0), (190, 0)],
                lamps=34, ends="wall")
    plan.street("CraneLane", [(-140, -60), (-140, 0), (-140, 80)], lamps=36)
    plan.street("HarbourStreet", [(-40, -120), (-40, -60), (-40, 0), (-40, 80)], lamps=34,
                palette=palette)
    plan.street("PierStreet", [(60, -60), (60, 0), (60, 80)], lamps=36)
    plan.street("SaltLane", [(150, -60), (150, 0), (150, 80)], lamps=36)
    plan.street("BackRoad", [(-140, -60), (-40, -60), (60, -60), (150, -60)], lamps=0,
                trees=22)
    plan.street("CoastRoad", [(-40, -120), (-85, -160), (-150, -178), (-192, -182)],
                markings="double", lamps=0, palms=26, ends="wall")
    # The quay and the pier: open concrete along the sea, railings on the water's edge.
    plan.plaza("Quay", g.rect((0, 114.75), (380, 50.5)), (0.6, 0.58, 0.55),
               edges=["buildings", "wall", "water", "wall"])
    plan.plaza("Pier", [(-80, 139.5), (-60, 139.5), (-60, 198), (-80, 198)], (0.55, 0.5, 0.45),
               edges=["buildings", "water", "water", "water"])
    # The fields south of the back road: hedges, not houses.
    plan.zone([(-200, -205), (200, -205), (200, -72), (-200, -72)], "fence")

    cranes = []
    for i, x in enumerate((-110, -10, 100)):
        at = (x, 0, 126)
        cranes.append(plan.landmark(
            model_object("Crane%d" % (i + 1), "dock_crane", at, 0,
                         [[1, 1, 1, 1], [0.85, 0.95, 1.1, 1], [1.1, 1.0, 0.7, 1]][i]),
            "dock_crane", at, 0))
    colors = [(0.72, 0.22, 0.15), (0.18, 0.36, 0.62), (0.85, 0.85, 0.85), (0.2, 0.5, 0.3),
              (0.85, 0.6, 0.15)]
    for i, (x, cols, rows, heights) in enumerate(((-162, 2, 4, [2, 3, 1, 2, 3, 2, 1, 2]),
                                                  (-62, 2, 3, [1, 2, 2, 3, 1, 1]),
                                                  (38, 3, 3, [2, 1, 3, 2, 2, 1, 3, 2, 1]),
                                                  (158, 2, 4, [1, 2, 3, 2, 2, 1, 1, 3]))):
        plan.landmark(container_stack(plan, "Containers%d" % (i + 1), (x, 106), 90, cols, rows,
                                      heights, colors[i:] + colors[:i]))
    for i, (x, z, yaw, model) in enumerate(((-95, 100, 90, "container_red"),
                                            (-80, 97, 90, "container_blue"),
                                            (8, 100, 90, "container"),
                                            (120, 98, 90, "container_red"),
                                            (-100, 118, 0, "container_blue"))):
        plan.landmark(model_object("Container%d" % (i + 1), model, (x, 0, z), yaw,
                                   [0.3, 0.6, 0.4, 1] if model == "container" else None),
                      model, (x, 0, z), yaw)
    for i, (x, z) in enumerate(((-120, 96), (-118, 97.2), (-30, 96), (75, 96), (76.2, 96),
                                (90, 97))):
        plan.landmark(model_object("Crate%d" % (i + 1), "crate", (x, 0, z), i * 13),
                      "crate", (x, 0, z), i * 13)
    for i, x in enumerate(range(-180, 190, 30)):
        plan.landmark(lamp_with_glow("QuayLamp%d" % (i + 1), (x, 0, 94), 180, mood))
        plan.reserve(g.rect((x, 94), (1, 1)), "QuayLamp%d" % (i + 1))
    # The quay's stone face and the sea; a ship at the quay and the lighthouse on the pier.
    water = [obj("Sea", (0, -1.2, 640), 0, (200, 1, 100),
                 [mesh("plane", rgba((0.12, 0.3, 0.45)), shadows=False)]),
             box_part("QuayFace", (0, -1.5, 140.4), (400, 3, 0.8), (0.45, 0.42, 0.4),
                      collider=False),
             box_part("PierFaceW", (-80.4, -1.5, 169), (0.8, 3, 60), (0.45, 0.42, 0.4),
                      collider=False),
             box_part("PierFaceE", (-59.6, -1.5, 169), (0.8, 3, 60), (0.45, 0.42, 0.4),
                      collider=False),
             box_part("PierFaceN", (-70, -1.5, 198.4), (21.6, 3, 0.8), (0.45, 0.42, 0.4),
                      collider=False)]
    ship = obj("Ship", (45, 0, 160), 0, None, None, [
        box_part("Hull", (0, 0.5, 0), (110, 9, 17), (0.55, 0.12, 0.1), collider=False),
        box_part("HullBand", (0, 4.6, 0), (110.2, 0.6, 17.2), (0.9, 0.9, 0.88), collider=False),
        box_part("Deck", (0, 5.1, 0), (108, 0.3, 16.4), (0.35, 0.33, 0.3), collider=False),
        box_part("Bridge", (-44, 10, 0), (12, 9, 14), (0.92, 0.92, 0.9), collider=False),
        box_part("BridgeWindows", (-37.95, 12.5, 0), (0.2, 1.4, 13), (0.2, 0.3, 0.4),
                 collider=False, shadows=False),
        cylinder_part("Funnel", (-48, 14, 0), 1.8, 7, (0.85, 0.55, 0.15), collider=False)])
    for i, (x, h, c) in enumerate(((-20, 2, 0), (-7, 3, 1), (6, 2, 2), (19, 1, 3), (32, 2, 4))):
        ship["children"].append(obj("Load%d" % (i + 1), (x, 5.25 + h * 2.59 / 2, 0), 90,
                                    (2.44 * 5, h * 2.59, 12.2),
                                    [mesh("box", rgba(colors[c]), "city/container_ribs",
                                          (3, h))]))
    water.append(ship)
    plan.landmark(obj("Lighthouse", (-70, 0, 192), 0, None, None, [
        cylinder_part("Tower", (0, 0, 0), 2.6, 18, (0.92, 0.92, 0.9)),
        cylinder_part("BandA", (0, 5, 0), 2.65, 2.5, (0.8, 0.15, 0.12), collider=False),
        cylinder_part("BandB", (0, 11, 0), 2.65, 2.5, (0.8, 0.15, 0.12), collider=False),
        cylinder_part("Lantern", (0, 18, 0), 1.8, 2.4, (2.6, 2.3, 1.2), collider=False,
                      shadows=False),
        cylinder_part("Cap", (0, 20.4, 0), 2.2, 0.8, (0.3, 0.3, 0.32), collider=False)]))
    plan.reserve(g.rect((-70, 192), (6, 6)), "Lighthouse")
    plan.extra_city.append(obj("Water", children=water))
    # The farm by the coast road: a red barn and trees in the fields.
    barn = (-130, 0, -125)
    plan.landmark(model_object("Barn", "building_warehouse", barn, 200, [1.2, 0.55, 0.45, 1],
                               (0.7, 0.8, 0.7)), "building_warehouse", barn, 200, (0.7, 0.8, 0.7))
    for i, (x, z) in enumerate(((-170, -120), (-160, -140), (-95, -105), (-75, -135),
                                (10, -110), (40, -130), (80, -100), (120, -150), (160, -110),
                                (-20, -170), (60, -180), (140, -185))):
        plan.landmark(model_object("FieldTree%d" % (i + 1), "tree", (x, 0, z), i * 57))

    plan.build_result = plan.build()

    start = rider_start(plan, (-43, -105), 0)
    routes = [start]
    routes += gangsters_and_traffic(plan, [
        ([(-140, 0), (150, 0), (150, 80), (-140, 80)], True),
        ([(-40, -60), (150, -60), (150, 80), (-40, 80)], True),
        ([(-140, -60), (60, -60), (60, 80), (-140, 80)], True),
        ([(-182, 80), (182, 80)], False),
    ], [
        ([(-40, 0), (-40, 80), (60, 80), (60, 0)], True),
        ([(150, 0), (150, 80), (60, 80), (60, 0)], True),
        ([(-140, -60), (-140, 80), (-40, 80), (-40, -60)], True),
        ([(60, -60), (60, 0), (150, 0), (150, -60)], True),
        ([(-40, -120), (-185, -181.33)], False),
    ])
    routes.append(gunmen(plan, [
        [(-150, 100), (-140, 112), (-125, 118)],
        [(-5, 95), (5, 105), (22, 100)],
        [(88, 95), (100, 110), (115, 118)],
        [(-70, 145), (-70, 165), (-70, 182)],
        [plan.street_point("DockStreet", 2, t, 8) for t in (0.25, 0.5, 0.75)],
    ]))
    routes.append(obstacles(plan, [
        ((-43, -90), 0), ((-100, 77), 90), ((100, 83), 90), ((63, 40), 0), ((0, -3), 90),
        ((147, -30), 0),
    ]))
    routes.append(animation_chase(plan, [(20, 92.5), (18, 89.5), (16, 87.5)], (14, 84.5), 270,
                                  [(14, 80), (-40, 80), (-40, 0), (-140, 0)]))
    return finish(3, "Docks and sea port", plan, routes, start)


# ---------------------------------------------------------------------------------------------
# 4. The industrial zone


def district4():
    mood = Mood(sky=(0.56, 0.52, 0.46), ambient=(0.47, 0.44, 0.4), sun_color=(0.95, 0.85, 0.7),
                sun_intensity=0.6, sun_rotation=(40, 60, 0), fog_start=25, fog_end=210,
                shadow_strength=0.45, ground=(0.36, 0.34, 0.3), asphalt=(0.27, 0.26, 0.25),
                walk=(0.5, 0.48, 0.44), kerb=(0.66, 0.62, 0.55), lines=(0.95, 0.85, 0.4),
                yellow=(0.95, 0.8, 0.2), wall=(0.8, 0.78, 0.72),
                wall_texture="city/wall_concrete", wall_period=6.0)
    palette = [
        {"model": "building_warehouse", "weight": 3.0, "name": "Hall",
         "tints": [(1, 1, 1), (0.9, 0.85, 0.75), (0.8, 0.85, 0.8), (1.0, 0.9, 0.7)]},
        {"texture": "city/facade_factory", "width": (16, 34), "depth": (16, 26),
         "height": (8, 16), "weight": 3.0, "floor": 6.0, "bay": 4.0, "name": "Works",
         "tints": [(1, 1, 1), (0.85, 0.9, 0.8), (1.0, 0.85, 0.7), (0.75, 0.75, 0.8)],
         "roof": (0.35, 0.34, 0.33)},
        {"texture": "city/facade_brick", "width": (12, 24), "depth": (12, 18),
         "height": (9, 18), "weight": 1.5, "floor": 4.0, "bay": 4.2, "name": "Mill",
         "tints": [(0.9, 0.85, 0.8), (0.75, 0.7, 0.65)], "roof": (0.25, 0.24, 0.23)},
    ]
    plan = Plan("city4", mood, 404, plain(palette, 0.5), (-205, -195, 200, 190))
    plan.small = [{"texture": "city/facade_factory", "width": (5, 14), "depth": (6, 10),
                   "height": (4, 8), "weight": 0, "floor": 6.0, "bay": 4.0, "name": "Shed",
                   "tints": [(0.85, 0.9, 0.8), (1.0, 0.85, 0.7)], "roof": (0.35, 0.34, 0.33)}]
    loop = [(-150, -110), (-50, -165), (70, -150), (160, -70), (165, 50), (80, 145),
            (-40, 160), (-145, 95), (-175, -10), (-150, -110)]
    p8, p4, p1, p6 = loop[8], loop[4], loop[1], loop[6]
    cross = g.line_intersection(p8, g.unit(g.sub(p4, p8)), p1, g.unit(g.sub(p6, p1)))
    cross = (round(cross[0], 2), round(cross[1], 2))
    plan.street("FoundryLoop", loop, width=14, pavement=3, lamps=34, markings="double")
    plan.street("SmelterRoad", [p8, cross, p4], width=14, pavement=3, lamps=32, palette=palette)
    plan.street("MillRoad", [p1, cross, p6], width=12, pavement=3, lamps=32)
    # The tank yard off the smelter road: tanks, pipes, crates and containers in the open.
    u = g.unit(g.sub(p4, p8))
    r = g.right(u)
    yard_centre = g.add(g.lerp(p8, p4, 0.72), g.mul(r, 7 + 3 + 17.5 - 0.5))
    yard = g.rect(yard_centre, (35, 64), g.yaw_of(u))
    plan.plaza("TankYard", yard, (0.52, 0.5, 0.46),
               edges=["wall", "wall", "wall", "wall"])

    def in_yard(x, z):
        return g.add(yard_centre, g.add(g.mul(u, z), g.mul(r, x)))

    yard_parts = []
    for i, (x, z, rad, h) in enumerate(((8, -18, 6, 11), (8, 4, 6, 11), (6, 22, 4.5, 8))):
        p = in_yard(x, z)
        yard_parts.append(tank(plan, "Tank%d" % (i + 1), p, rad, h,
                               [(0.78, 0.78, 0.74), (0.7, 0.72, 0.75), (0.85, 0.6, 0.3)][i]))
    for i, z in enumerate((-24, -6, 12)):
        p = in_yard(-1, z)
        yard_parts.append(box_part("PipeSupport%d" % (i + 1), (p[0], 2.75, p[1]),
                                   (0.6, 5.5, 0.6), (0.35, 0.35, 0.38), g.yaw_of(u)))
        plan.reserve(g.rect(p, (0.6, 0.6)), "PipeSupport")
    mid = in_yard(-1, -6)
    yard_parts.append(obj("Pipe", (mid[0], 5.8, mid[1]), rotation=(90, g.yaw_of(u), 0),
                          scale=(1.0, 22, 1.0),
                          components=[mesh("cylinder", rgba((0.62, 0.55, 0.4)))]))
    for i, (x, z, model, yaw) in enumerate(((-10, -24, "container_red", 0),
                                            (-13, -24, "container_blue", 0),
                                            (11, 22, "container", 90))):
        p = in_yard(x, z)
        yaw_w = g.yaw_of(u) + yaw
        yard_parts.append(model_object("YardContainer%d" % (i + 1), model, (p[0], 0, p[1]),
                                       yaw_w, [0.9, 0.8, 0.3, 1] if model == "container" else None))
        plan.reserve_model(model, (p[0], 0, p[1]), yaw_w)
    for i, (x, z) in enumerate(((-14, 10), (-12.8, 11), (-14, 12.2), (-6, 28))):
        p = in_yard(x, z)
        yard_parts.append(model_object("YardCrate%d" % (i + 1), "crate", (p[0], 0, p[1]),
                                       i * 23))
        plan.reserve_model("crate", (p[0], 0, p[1]), i * 23)
    for i, z in enumerate((-20, -12, -4, 4)):
        p = in_yard(-16.5, z)
        yard_parts.append(model_object("YardCone%d" % (i + 1), "traffic_cone",
                                       (p[0], 0, p[1]), 0))
    plan.landmark(obj("TankYard", children=yard_parts))
    # Pipe bridges over the roads: a support on each pavement, the pipes high over the traffic.
    for i, (street, seg, t) in enumerate((("SmelterRoad", 0, 0.45), ("MillRoad", 1, 0.35),
                                          ("FoundryLoop", 4, 0.5))):
        st = plan.find_street(street)
        a, b = st.points[seg], st.points[seg + 1]
        along = g.unit(g.sub(b, a))
        side = g.right(along)
        mid = g.lerp(a, b, t)
        reach = st.half + 1.2
        parts = []
        for k, sgn in enumerate((-1, 1)):
            p = g.mul(side, sgn * reach)
            parts.append(box_part("Support%d" % (k + 1), (p[0], 3.5, p[1]), (0.7, 7, 0.7),
                                  (0.4, 0.4, 0.42), g.yaw_of(along)))
            plan.prop_spots.append((g.add(mid, p), 1.5))
        for k, (dy, c) in enumerate(((7.2, (0.62, 0.55, 0.4)), (7.9, (0.5, 0.55, 0.6)))):
            parts.append(obj("Pipe%d" % (k + 1), (0, dy, 0), rotation=(0, g.yaw_of(along), 90),
                             scale=(0.7, reach + 0.6, 0.7),
                             components=[mesh("cylinder", rgba(c))]))
        plan.props.append(obj("PipeBridge%d" % (i + 1), (mid[0], 0, mid[1]), 0, None, None,
                              parts))
    # Chimneys deep in the blocks, smoking.
    for i, (x, z, h) in enumerate(((60, 95, 48), (-95, 55, 42), (-95, -60, 52), (105, -55, 45),
                                   (10, -115, 40))):
        plan.landmark(chimney(plan, "Chimney%d" % (i + 1), (x, z), h,
                              [(0.55, 0.38, 0.3), (0.6, 0.58, 0.55), (0.5, 0.35, 0.28),
                               (0.62, 0.6, 0.56), (0.55, 0.4, 0.32)][i], (0.42, 0.4, 0.38)))

    plan.build_result = plan.build()

    start = rider_start(plan, g.add(g.lerp(p8, cross, 0.12), g.mul(r, 3.5)), g.yaw_of(u))
    routes = [start]
    routes += gangsters_and_traffic(plan, [
        ([loop[0], loop[4], loop[8]], True),
        ([p8, p4, loop[6], loop[8]], True),
        ([p1, p6, loop[8], loop[0], p1], True),
        ([p4, p8, loop[0], p1, p6], False),
    ], [
        ([loop[8], loop[4], loop[0]], True),
        ([p4, p8, loop[1], loop[4]], True),
        ([p6, p1, loop[4], loop[6]], True),
        ([p1, cross, p8, loop[0], p1], True),
        ([cross, p4, loop[6], cross], True),
    ])
    posts = [
        [in_yard(-9, -16), in_yard(-12, -2), in_yard(-8, 14)],
        [plan.street_point("FoundryLoop", 2, t, 8.5) for t in (0.3, 0.5, 0.7)],
        [plan.street_point("FoundryLoop", 5, t, 8.5) for t in (0.3, 0.5, 0.7)],
        [plan.street_point("SmelterRoad", 0, t, -8.5) for t in (0.3, 0.5, 0.7)],
        [plan.street_point("MillRoad", 1, t, 7.5) for t in (0.3, 0.5, 0.7)],
    ]
    routes.append(gunmen(plan, posts))
    routes.append(obstacles(plan, [
        (plan.street_point("FoundryLoop", 0, 0.5, 3.5), g.yaw_of(g.sub(loop[1], loop[0]))),
        (plan.street_point("FoundryLoop", 3, 0.4, 3.5), g.yaw_of(g.sub(loop[4], loop[3]))),
        (plan.street_point("FoundryLoop", 6, 0.6, -3.5), g.yaw_of(g.sub(loop[7], loop[6]))),
        (plan.street_point("SmelterRoad", 1, 0.3, -3.5), g.yaw_of(u)),
        (plan.street_point("MillRoad", 0, 0.5, 3), g.yaw_of(g.sub(cross, p1))),
    ]))
    # The robbers leave the yard's shed for a car at the road's edge and race off east.
    walk = [in_yard(-4, 27), in_yard(-11, 27), in_yard(-17, 27)]
    car = in_yard(-27 + 3.5, 27)
    routes.append(animation_chase(plan, walk, car, g.yaw_of(u),
                                  [in_yard(-27, 27), p4, loop[6], loop[8]]))
    return finish(4, "Industrial zone", plan, routes, start)


# ---------------------------------------------------------------------------------------------
# 5. The main city tower


def district5():
    mood = Mood(sky=(0.98, 0.78, 0.52), ambient=(0.56, 0.48, 0.42), sun_color=(1.0, 0.82, 0.55),
                sun_intensity=1.0, sun_rotation=(22, -60, 0), fog_start=90, fog_end=380,
                shadow_strength=0.6, ground=(0.45, 0.42, 0.34), asphalt=(0.27, 0.26, 0.27),
                walk=(0.72, 0.66, 0.56), kerb=(0.85, 0.8, 0.7), lines=(1.0, 0.97, 0.9),
                yellow=(1.0, 0.8, 0.3), wall=(0.95, 0.85, 0.75), lamp_glow=(2.0, 1.7, 1.1),
                wall_texture="city/wall_concrete", wall_period=6.0)
    warm = [(1, 1, 1), (1.05, 0.95, 0.85), (0.95, 0.9, 0.85), (0.9, 0.95, 1.05)]
    palette = [
        {"model": "building_office", "weight": 2.5, "name": "Tower", "height": (0.9, 1.3),
         "tints": warm},
        {"model": "building_apartment", "weight": 1.0, "name": "Flats", "tints": warm},
        {"model": "building_shops", "weight": 0.8, "name": "Shops"},
        {"texture": "city/facade_stucco", "width": (12, 22), "depth": (12, 18),
         "height": (12, 30), "weight": 2.0, "floor": 3.3, "bay": 3.4, "name": "Stucco",
         "tints": warm, "roof": (0.5, 0.4, 0.33)},
        {"texture": "city/facade_office", "width": (14, 24), "depth": (14, 20),
         "height": (24, 55), "weight": 1.2, "floor": 3.4, "bay": 3.0, "name": "Offices",
         "tints": warm, "roof": (0.35, 0.33, 0.33)},
    ]
    plan = Plan("city5", mood, 505, plain(palette), (-200, -215, 200, 245))
    plan.small = [{"texture": "city/facade_stucco", "width": (5, 12), "depth": (6, 10),
                   "height": (5, 10), "weight": 0, "floor": 3.3, "bay": 3.4, "name": "Pavilion",
                   "tints": warm, "roof": (0.5, 0.4, 0.33)}]
    centre = (0, 140)
    ring = g.regular(centre, 75, 12, -90)
    ring = [(round(x, 2), round(z, 2)) for x, z in ring]
    south, east, north, west = ring[0], ring[3], ring[6], ring[9]
    plan.street("TowerRing", ring + [ring[0]], width=14, lamps=0, zebra=False, palette=palette)
    plan.street("TowerAvenue", [(0, -200), (0, -130), (0, -50), (0, 20), south], width=24,
                lanes=2, median=4.0, palms=15, lamps=28, zebra=True, palette=palette)
    for name, z in (("GoldStreet", -130), ("SunsetAvenue", -50)):
        plan.street(name, [(-170, z), (-100, z), (0, z), (100, z), (170, z)], lamps=30,
                    trees=30)
    plan.street("CrownStreet", [(-170, 20), (-100, 20), (0, 20), (100, 20), (170, 20)],
                lamps=30, trees=30)
    plan.street("SouthRoad", [(-170, -200), (-100, -200), (0, -200), (100, -200), (170, -200)],
                lamps=34, trees=34, ends="wall")
    plan.street("WestParade", [(-100, -200), (-100, -130), (-100, -50), (-100, 20)], lamps=32)
    plan.street("EastParade", [(100, -200), (100, -130), (100, -50), (100, 20)], lamps=32)
    plan.street("EastTerrace", [east, (170, 140), (170, 20)], lamps=30, trees=30)
    plan.street("WestTerrace", [west, (-170, 140), (-170, 20)], lamps=30, trees=30)
    plan.street("NorthDrive", [north, (0, 232)], lamps=30, ends="buildings")
    # Tower Plaza: all of the ring's inside, the tower in its middle.
    plan.plaza("TowerPlaza", g.inset(g.ccw(ring), 9.5), (0.78, 0.7, 0.58))
    plan.landmark(model_object("Tower", "landmark_tower", (centre[0], 0, centre[1]), 0),
                  "landmark_tower", (centre[0], 0, centre[1]), 0)
    plan.landmark(cylinder_part("TowerLawn", (centre[0], -0.02, centre[1]), 24, 0.1,
                                (0.35, 0.5, 0.25), collider=False, shadows=False))
    k = 0
    for i in range(10):
        a = math.radians(18 + 36 * i)
        p = (centre[0] + 34 * math.cos(a), centre[1] + 34 * math.sin(a))
        k += 1
        plan.landmark(model_object("PlazaPalm%d" % k, "palm", (p[0], 0, p[1]), i * 36))
        plan.reserve(g.rect(p, (0.6, 0.6)), "PlazaPalm")
    for i in range(8):
        a = math.radians(22.5 + 45 * i)
        p = (centre[0] + 48 * math.cos(a), centre[1] + 48 * math.sin(a))
        plan.landmark(lamp_with_glow("PlazaLamp%d" % (i + 1), (p[0], 0, p[1]),
                                     g.yaw_of(g.sub(centre, p)), mood))
    for i, (dx, dz) in enumerate(((-40, -30), (40, -30))):
        p = (centre[0] + dx, centre[1] + dz)
        plan.landmark(cylinder_part("Fountain%d" % (i + 1), (p[0], 0, p[1]), 5, 0.6,
                                    (0.8, 0.75, 0.65)))
        plan.landmark(cylinder_part("FountainWater%d" % (i + 1), (p[0], 0.05, p[1]), 4.5, 0.6,
                                    (0.35, 0.55, 0.75), collider=False))
        plan.reserve(g.rect(p, (10, 10)), "Fountain")

    plan.build_result = plan.build()

    start = rider_start(plan, (4.5, -178), 0)
    routes = [start]
    routes += gangsters_and_traffic(plan, [
        ([(0, -200), south, east, (170, 140), (170, 20), (0, 20)], False),
        ([(-100, -130), (100, -130), (100, 20), (-100, 20)], True),
        ([(-170, -50), (100, -50), (100, -200), (-100, -200), (-100, 20), (0, 20)], False),
        ([south, west, (-170, 140), (-170, 20), (0, 20), (0, -200)], False),
    ], [
        ([(-100, -50), (100, -50), (100, -130), (-100, -130)], True),
        ([(0, 20), (100, 20), (100, -50), (0, -50)], True),
        ([(-100, 20), (0, 20), (0, -50), (-100, -50)], True),
        ([south, north, south], False),
        ([(-170, 20), (-170, 140), west, south, east, (170, 140), (170, 20)], False),
        ([(0, -130), (100, -130), (100, -200), (-100, -200), (-100, -130)], True),
    ])
    routes.append(gunmen(plan, [
        [(-20, 96), (-30, 110), (-38, 128)],
        [(20, 96), (30, 110), (38, 128)],
        [(-10, 185), (0, 190), (10, 185)],
        [plan.street_point("TowerAvenue", 2, t, 15) for t in (0.25, 0.5, 0.75)],
        [plan.street_point("CrownStreet", 1, t, -8) for t in (0.3, 0.5, 0.7)],
        [plan.street_point("GoldStreet", 2, t, 8) for t in (0.3, 0.5, 0.7)],
    ]))
    routes.append(obstacles(plan, [
        ((5, -100), 0), ((-5, -10), 0), ((-60, -47), 90), ((103, -90), 0), ((60, 23), 90),
        ((173, 80), 0),
    ]))
    # The air corridor: up the avenue and round the tower, climbing, then back down the avenue.
    flight = [(0, 40, -180), (0, 46, -110), (0, 52, -40), (0, 56, 30)]
    for k in range(13):
        a = math.radians(-90 + 30 * k)
        flight.append((round(centre[0] + 70 * math.cos(a), 2), 56 + 18 * k / 12,
                       round(centre[1] + 70 * math.sin(a), 2)))
    flight.append((0, 70, 20))
    flight.append((0, 55, -120))
    routes.append(rt.chain("Flight", flight))
    kerb = plan.street_point("TowerRing", 11, 0.55, 3.5)
    routes.append(animation_chase(plan, [(-24, 92), (-20, 85), (-17, 79)], kerb,
                                  g.yaw_of(g.sub(ring[0], ring[11])),
                                  [plan.street_point("TowerRing", 11, 0.55), south, (0, 20),
                                   (-100, 20)]))
    return finish(5, "Main city tower", plan, routes, start)


DISTRICTS = {1: district1, 2: district2, 3: district3, 4: district4, 5: district5}


def build(number):
    if number not in DISTRICTS:
        raise PlanError("there is no district %d (1 to %d)" % (number, len(DISTRICTS)))
    return DISTRICTS[number]()
