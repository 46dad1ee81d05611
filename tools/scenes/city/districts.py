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
from .kit import MODELS, box_collider, mesh, model_object, obj
from .plan import Mood, Plan, PlanError, count_objects, rgba, triangles_of


class District:
    def __init__(self, number, title, plan, roots, info):
        self.number = number
        self.title = title
        self.plan = plan
        self.roots = roots
        self.info = info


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


def grid_street(plan, name, fixed, axis, stops, **kw):
    """A straight street through the junctions `stops` along x (axis "x", at z = fixed) or
    along z (axis "z", at x = fixed)."""
    pts = [(s, fixed) if axis == "x" else (fixed, s) for s in stops]
    return plan.street(name, pts, **kw)


# ---------------------------------------------------------------------------------------------
# 1. The club district


NIGHT_NEON = (0.45, [(3.2, 0.5, 2.2), (0.4, 2.6, 3.2), (3.2, 2.0, 0.4), (2.2, 0.5, 3.2)])


def district1():
    mood = Mood(sky=(0.05, 0.045, 0.12), ambient=(0.34, 0.3, 0.5), sun_color=(0.55, 0.62, 0.95),
                sun_intensity=0.5, sun_rotation=(55, 150, 0), fog_start=50, fog_end=250,
                shadows=True, shadow_strength=0.45, ground=(0.1, 0.1, 0.12),
                asphalt=(0.16, 0.16, 0.2), walk=(0.36, 0.33, 0.42), kerb=(0.6, 0.58, 0.66),
                lines=(1.5, 1.5, 1.4), yellow=(1.8, 1.3, 0.4), wall=(0.2, 0.18, 0.24),
                lamp_glow=(3.2, 2.6, 1.5), night=True, building_boost=1.35)
    night_blocks = {"texture": "city/facade_night", "width": (10, 20), "depth": (12, 18),
                    "height": (9, 30), "weight": 3.0, "floor": 3.3, "bay": 3.4, "name": "Block",
                    "tints": [(1, 1, 1), (0.9, 0.95, 1.15), (1.15, 0.95, 1.05)],
                    "boost": 1.5, "neon": NIGHT_NEON, "roof": (0.08, 0.08, 0.1)}
    night_blocks_b = dict(night_blocks, texture="city/facade_night_b", weight=2.0,
                          height=(12, 36))
    palette = [
        {"model": "building_shops", "weight": 2.0, "name": "Shops", "neon": NIGHT_NEON,
         "tints": [(1, 1, 1), (0.85, 0.85, 1.1), (1.1, 0.9, 1.0)]},
        {"model": "building_apartment", "weight": 1.2, "name": "Flats",
         "tints": [(0.7, 0.65, 0.85), (0.6, 0.6, 0.7)], "neon": NIGHT_NEON},
        {"model": "building_office", "weight": 0.6, "name": "Tower", "height": (0.7, 1.05),
         "tints": [(0.8, 0.8, 1.0), (0.9, 0.8, 1.1)]},
        night_blocks, night_blocks_b,
    ]
    plan = Plan("city1", mood, 101, palette, (-185, -185, 185, 155))
    xs = [-150, -50, 50, 150]
    zs = [-150, -60, 30, 120]
    grid_street(plan, "SunsetStrip", -150, "x", xs, lamps=30, zebra=True)
    grid_street(plan, "VelvetStreet", -60, "x", xs, lamps=30, zebra=True)
    grid_street(plan, "NeonBoulevard", 30, "x", xs, width=22, lanes=2, median=3.0, palms=16,
                lamps=26, zebra=True)
    grid_street(plan, "MidnightRow", 120, "x", xs, lamps=30)
    grid_street(plan, "BassLane", -150, "z", zs, lamps=34)
    grid_street(plan, "DiscoDrive", -50, "z", zs, lamps=28, zebra=True)
    grid_street(plan, "ClubStreet", 50, "z", zs, lamps=28, zebra=True)
    grid_street(plan, "EchoAvenue", 150, "z", zs, lamps=34)

    # Club Square: the open middle of the central block, the club on its south side.
    plan.plaza("ClubSquare", g.rect((0, 2.75), (81, 25.5)), (0.3, 0.25, 0.38),
               edges=["buildings", "buildings", "buildings", "buildings"])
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


DISTRICTS = {1: district1}


def build(number):
    if number not in DISTRICTS:
        raise PlanError("there is no district %d (1 to %d)" % (number, len(DISTRICTS)))
    return DISTRICTS[number]()
