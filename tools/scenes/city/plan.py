"""From a street plan to a city: road surfaces, pavements, junctions, kerbs and markings, the
buildings and walls that line every street, the street furniture, the ground, and the way-points
of the routes along the lanes.

A plan is streets (centre lines through their corners, a width, a pavement on each side) and
plazas (convex open areas: squares, quays, yards). Streets that share a corner meet in a
junction; a street whose end lies on another street's centre line meets it in a T. The street
area (carriageways, pavements, plazas) is closed all round by what stands along its outline:
buildings where they fit and walls, fences or quay railings between them, so that what drives
and walks there (and the navigation mesh) keeps to the streets.

Naming, as the tests read the scene: under City/Roads every carriageway surface is named
"Road..." (a plane, or a flat cylinder at a bend), every pavement or plaza surface "Walk...".
"""

import math

from . import geom as g
from .kit import MODELS, PRIMITIVE_TRIANGLES, box_collider, footprint_boxes, mesh, model_object, obj

ROAD_Y = 0.0  # the physics ground's top: what wheels roll on
WALK_Y = -0.03
GROUND_Y = -0.07
MARK_Y = 0.015
BUILD_GAP = 0.3  # between the street area's outline and a building's front


# Where the roof line of a kit building runs (a neon strip goes there), before any scaling.
ROOFS = {"building_office": 39.6, "building_shops": 8.0, "building_apartment": 18.6,
         "building_warehouse": 7.8, "building_club": 9.0}


class PlanError(Exception):
    """A plan that cannot make a playable city: the message says where and why."""


class Rng:
    """A small seeded generator (the same plan always gives the same city)."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0x7FFFFFFF

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state

    def uniform(self, lo, hi):
        return lo + (hi - lo) * (self.next() % 100000) / 100000.0

    def choice(self, items, weights=None):
        if weights is None:
            return items[self.next() % len(items)]
        total = sum(weights)
        r = self.uniform(0, total)
        for item, w in zip(items, weights):
            r -= w
            if r <= 0:
                return item
        return items[-1]


class Street:
    """A street through `points` (x, z). `lanes` per direction (1 or 2); `median`: width of a
    planted strip between the directions (0: none); `frontage`: what lines the right and the
    left side (seen from the first point), `ends`: what closes a dead end."""

    def __init__(self, name, points, width=12.0, pavement=4.0, lanes=1, median=0.0,
                 markings="dash", lamps=32.0, trees=0.0, palms=0.0, frontage=("buildings",
                                                                             "buildings"),
                 ends="buildings", zebra=False, palette=None, surface=None):
        self.name = name
        self.points = [tuple(map(float, p)) for p in points]
        self.width = float(width)
        self.pavement = float(pavement)
        self.lanes = lanes
        self.median = float(median)
        self.markings = markings
        self.lamps = lamps
        self.trees = trees
        self.palms = palms
        self.frontage = (frontage, frontage) if isinstance(frontage, str) else tuple(frontage)
        self.ends = ends
        self.zebra = zebra
        self.palette = palette
        self.surface = surface

    @property
    def half(self):
        return self.width / 2

    def lane_offset(self, inner=True):
        """Distance from the centre line to the middle of a lane of the right-hand side."""
        side = (self.width - self.median) / 2
        lane = side / self.lanes
        if self.lanes == 1:
            return self.median / 2 + lane / 2
        return self.median / 2 + (lane / 2 if inner else lane * 1.5)


class Plaza:
    """An open convex area (counter-clockwise corners, or a rectangle). `edges`: what stands
    along each edge, in corner order (edge k runs from corner k to corner k + 1)."""

    def __init__(self, name, poly, color, edges=None, default="buildings", walk=True,
                 palette=None, texture=None, tiling=None):
        self.name = name
        self.poly = g.ccw([tuple(map(float, p)) for p in poly])
        self.color = color
        n = len(self.poly)
        self.edges = list(edges) if edges else [default] * n
        if len(self.edges) != n:
            raise PlanError("plaza %s: %d edge kinds for %d edges" % (name, len(self.edges), n))
        self.walk = walk
        self.palette = palette
        self.texture = texture
        self.tiling = tiling


class Mood:
    """The light and air of a district."""

    def __init__(self, sky, ambient, sun_color, sun_intensity, sun_rotation, fog_start, fog_end,
                 shadows=True, shadow_strength=0.7, ground=(0.3, 0.32, 0.3), asphalt=(0.2,) * 3,
                 walk=(0.5, 0.5, 0.5), kerb=(0.65, 0.65, 0.63), lines=(0.92, 0.92, 0.88),
                 yellow=(0.95, 0.75, 0.2), wall=(0.45, 0.42, 0.4), wall_height=3.2,
                 lamp_glow=None, night=False, building_boost=1.0, wall_texture=None,
                 wall_period=6.0):
        self.sky = sky
        self.ambient = ambient
        self.sun_color = sun_color
        self.sun_intensity = sun_intensity
        self.sun_rotation = sun_rotation
        self.fog_start = fog_start
        self.fog_end = fog_end
        self.shadows = shadows
        self.shadow_strength = shadow_strength
        self.ground = ground
        self.asphalt = asphalt
        self.walk = walk
        self.kerb = kerb
        self.lines = lines
        self.yellow = yellow
        self.wall = wall
        self.wall_height = wall_height
        self.lamp_glow = lamp_glow
        self.night = night
        self.building_boost = building_boost
        # A wall's picture repeats every `wall_period` metres along it.
        self.wall_texture = wall_texture
        self.wall_period = wall_period


def rgba(c, a=1.0):
    return [c[0], c[1], c[2], a if len(c) < 4 else c[3]]


class Plan:
    """A district's street plan and everything placed in it; `build()` makes the scene
    objects of the city."""

    def __init__(self, name, mood, seed, palette, bounds):
        self.name = name
        self.mood = mood
        self.rng = Rng(seed)
        self.palette = palette
        self.bounds = bounds  # (xmin, zmin, xmax, zmax) of the ground that can be stood on
        self.streets = []
        self.plazas = []
        self.reserved = []  # footprints (convex polygons) that frontages keep clear of
        self.reserved_names = []
        self.landmarks = []  # scene objects placed by the district
        self.props = []
        self.prop_spots = []  # (point, radius) where the street furniture leaves room
        self.zones = []  # (convex polygon, frontage kind, palette) behind the streets
        # Small buildings for the stretches nothing else fits (corners, short frontages):
        # tried last, so walls stay for what is shorter still.
        self.small = []
        self.ground_boxes = None  # ground colliders as (xmin, zmin, xmax, zmax); None: bounds
        self.land = None  # the drawn land as (xmin, zmin, xmax, zmax); None: far round the city
        self.extra_city = []  # further groups under City (water, ...)
        self.counts = {}
        self._built = False

    # ------------------------------------------------------------------ plan

    def street(self, *args, **kwargs):
        s = Street(*args, **kwargs)
        if len(s.points) < 2:
            raise PlanError("street %s: needs at least two points" % s.name)
        for a, b in zip(s.points, s.points[1:]):
            if g.dist(a, b) < 1.0:
                raise PlanError("street %s: corners %s and %s are closer than 1 m" %
                                (s.name, a, b))
        self.streets.append(s)
        return s

    def plaza(self, *args, **kwargs):
        p = Plaza(*args, **kwargs)
        self.plazas.append(p)
        return p

    def zone(self, poly, kind="buildings", palette=None):
        """An area behind the street outline whose frontage is `kind` (and `palette`): a park
        behind a fence, a yard behind a wall, a district of its own buildings."""
        self.zones.append((g.ccw([tuple(map(float, p)) for p in poly]), kind, palette))

    def reserve(self, poly, name="", plaza_ok=True):
        """Keeps `poly` clear of the frontages. What is reserved may stand on a plaza (when
        `plaza_ok`) but never on a carriageway or a street's pavement."""
        self.reserved.append(g.ccw(poly))
        self.reserved_names.append((name, plaza_ok))

    def reserve_model(self, model, position, yaw, scale=None, margin=0.0, name=""):
        for centre, size, y in footprint_boxes(model, position, yaw, scale):
            self.reserve(g.rect(centre, (size[0] + 2 * margin, size[1] + 2 * margin), y),
                         name or model)

    def landmark(self, o, model=None, position=None, yaw=0.0, scale=None):
        """A district's own object under City/Landmarks; with `model`, its footprint is kept
        clear of the frontages."""
        self.landmarks.append(o)
        if model is not None:
            self.reserve_model(model, position, yaw, scale, name=o["name"])
        return o

    # ------------------------------------------------------------------ queries

    def find_street(self, name):
        for s in self.streets:
            if s.name == name:
                return s
        raise PlanError("no street called %s" % name)

    def on_road(self, p, margin=0.0):
        return any(g.contains(shape, p, margin) for shape, _ in self.road_shapes)

    def on_walk(self, p, margin=0.0):
        return any(g.contains(shape, p, margin) for shape in self.walk_polys)

    def street_point(self, name, seg, t, side=0.0):
        """A point on street `name`: segment `seg` at fraction `t`, `side` metres to the right
        of the centre line (negative: left)."""
        s = self.find_street(name)
        a, b = s.points[seg], s.points[seg + 1]
        u = g.unit(g.sub(b, a))
        return g.add(g.lerp(a, b, t), g.mul(g.right(u), side))

    def _leg(self, a, b, what):
        """The centre-line corners from a to b along one street, with that street: a and b are
        on its centre line (corners or anywhere along it); round a loop, the shorter way."""
        if g.dist(a, b) < 0.05:
            raise PlanError("%s: the route stays on (%g, %g): two nodes in a row are the same" %
                            (what, a[0], a[1]))

        def places(s, p):
            """Where p lies along s: (distance from the start, segment index) for each spot."""
            out = []
            run = 0.0
            for k, (q0, q1) in enumerate(zip(s.points, s.points[1:])):
                L = g.dist(q0, q1)
                u = g.unit(g.sub(q1, q0))
                along = g.dot(g.sub(p, q0), u)
                if abs(g.cross(u, g.sub(p, q0))) < 0.05 and -0.05 <= along <= L + 0.05:
                    out.append((run + max(0.0, min(L, along)), k))
                run += L
            return out

        best = None
        for s in self.streets:
            for da, ka in places(s, a):
                for db, kb in places(s, b):
                    if abs(da - db) < 0.05:
                        continue
                    if best is None or abs(da - db) < best[0]:
                        best = (abs(da - db), s, da, ka, db, kb)
        if best is None:
            raise PlanError("%s: no single street runs from (%g, %g) to (%g, %g)" %
                            (what, a[0], a[1], b[0], b[1]))
        _, s, da, ka, db, kb = best
        corners = [a]
        if db > da:
            corners += [s.points[k] for k in range(ka + 1, kb + 1)]
        else:
            corners += [s.points[k] for k in range(ka, kb, -1)]
        corners.append(b)
        # Drop corners that coincide (a node on a corner, the loop's closing corner).
        out = [corners[0]]
        for c in corners[1:]:
            if g.dist(c, out[-1]) > 0.05:
                out.append(c)
        return out, s

    def _off_dead_end(self, p, room=8.0):
        joined = self._node_incidences()
        for si, s in enumerate(self.streets):
            for vi in (0, len(s.points) - 1):
                if g.dist(s.points[vi], p) < 0.05 and (si, vi) not in joined:
                    nxt = s.points[1] if vi == 0 else s.points[-2]
                    return g.add(p, g.mul(g.unit(g.sub(nxt, p)), room))
        return p

    def lane_route(self, nodes, closed=False, step=45.0, inner=True, what="route"):
        """Way-points along the right-hand lane through `nodes` (points on street centre lines;
        each pair on one street, which the route follows round its bends). A closed route
        comes back to its first point: its last way-point is the first one again."""
        pts = [tuple(map(float, n)) for n in nodes]
        if closed and g.dist(pts[0], pts[-1]) > 1e-6:
            pts.append(pts[0])
        elif not closed:
            # A run that starts or ends at a dead end keeps a car's length off its wall.
            pts[0] = self._off_dead_end(pts[0])
            pts[-1] = self._off_dead_end(pts[-1])
        lines = []  # offset centre-line pieces (start, end, direction)
        for a, b in zip(pts, pts[1:]):
            corners, s = self._leg(a, b, what)
            off = s.lane_offset(inner)
            for p, q in zip(corners, corners[1:]):
                u = g.unit(g.sub(q, p))
                r = g.right(u)
                lines.append((g.add(p, g.mul(r, off)), g.add(q, g.mul(r, off)), u))
        def turn(first, second):
            """The way-points where one lane line hands over to the next: their crossing, or
            for a sharp turn (whose crossing lies far out) the end of one and the start of
            the other, both inside the junction."""
            p0, p1, u = first
            q0, q1, v = second
            if g.dot(u, v) < -0.2:
                return [p1, q0]
            x = g.line_intersection(p0, u, q0, v)
            return [x if x is not None else p1]

        joints = []
        for i, line in enumerate(lines):
            if i == 0:
                joints.extend(turn(lines[-1], line)[-1:] if closed else [line[0]])
            if i + 1 < len(lines):
                joints.extend(turn(line, lines[i + 1]))
            elif closed:
                joints.extend(turn(line, lines[0])[:-1])
                joints.append(joints[0])
            else:
                joints.append(line[1])
        out = []
        for a, b in zip(joints, joints[1:]):
            n = max(1, int(math.ceil(g.dist(a, b) / step)))
            for k in range(n):
                out.append(g.lerp(a, b, k / n))
        out.append(joints[-1])
        for p in out:
            if not self.on_road(p, 0.01):
                raise PlanError("%s: way-point (%.1f, %.1f) is off the carriageway" %
                                (what, p[0], p[1]))
        return out

    # ------------------------------------------------------------------ build

    def _nodes(self):
        """Junctions: corners shared by several streets, and street ends on another street."""
        key = lambda p: (round(p[0], 2), round(p[1], 2))
        table = {}
        for si, s in enumerate(self.streets):
            for vi, p in enumerate(s.points):
                table.setdefault(key(p), []).append((si, vi))
        nodes = {}
        for k, inc in table.items():
            streets = {si for si, _ in inc}
            if len(streets) >= 2 or len(inc) >= 2:
                nodes[k] = {"point": self.streets[inc[0][0]].points[inc[0][1]], "inc": inc,
                            "through": []}
        # T junctions: an end on another street's centre line, away from its corners.
        for si, s in enumerate(self.streets):
            for vi in (0, len(s.points) - 1):
                p = s.points[vi]
                if key(p) in nodes:
                    continue
                for sj, t in enumerate(self.streets):
                    if sj == si:
                        continue
                    for k, (a, b) in enumerate(zip(t.points, t.points[1:])):
                        u = g.unit(g.sub(b, a))
                        along = g.dot(g.sub(p, a), u)
                        if abs(g.cross(u, g.sub(p, a))) < 0.01 and 0.5 < along < g.dist(a, b) - 0.5:
                            node = nodes.setdefault(key(p), {"point": p, "inc": [],
                                                             "through": []})
                            node["inc"].append((si, vi))
                            node["through"].append((sj, k))
        return nodes

    def _node_dirs(self, node):
        dirs = []  # (unit direction away from the node, street)
        p = node["point"]
        for si, vi in node["inc"]:
            s = self.streets[si]
            if vi > 0:
                dirs.append((g.unit(g.sub(s.points[vi - 1], p)), s))
            if vi < len(s.points) - 1:
                dirs.append((g.unit(g.sub(s.points[vi + 1], p)), s))
        for sj, k in node["through"]:
            t = self.streets[sj]
            u = g.unit(g.sub(t.points[k + 1], t.points[k]))
            dirs.append((u, t))
            dirs.append((g.mul(u, -1), t))
        return dirs

    def _shapes(self):
        mood = self.mood
        self.road_shapes = []  # (poly, street) for the tests' "Road" surfaces and the routes
        self.walk_shapes = []  # (poly, kinds per edge, palette)
        self.surfaces = {}  # street name -> list of scene objects
        self.junction_objects = []
        self.trims = {}  # (street index, vertex index) -> how far markings keep off the corner
        nodes = self._nodes()
        self.nodes = nodes
        for n_i, (k, node) in enumerate(sorted(nodes.items())):
            p = node["point"]
            dirs = self._node_dirs(node)
            d0 = dirs[0][0]
            orth = all(abs(math.sin(2 * math.atan2(g.cross(d0, d), g.dot(d0, d)))) < 0.02
                       for d, _ in dirs)
            pave = max(s.pavement for _, s in dirs)
            name = "J%d" % (n_i + 1)
            if orth:
                along = max([s.width for d, s in dirs if abs(g.dot(d, d0)) < 0.1] or [0])
                across = max([s.width for d, s in dirs if abs(g.dot(d, d0)) > 0.9] or [0])
                for d, s in dirs:
                    trim = (along if abs(g.dot(d, d0)) > 0.9 else across) / 2
                    self._set_trim(node, s, d, trim + 0.6)
                if along > 0 and across > 0:
                    self._square(name, p, d0, across, along, pave)
            else:
                r = max(s.half for _, s in dirs)
                for d, s in dirs:
                    self._set_trim(node, s, d, r + 0.6)
                self._disc(name, p, r, pave)
        for si, s in enumerate(self.streets):
            group = []
            for vi in range(1, len(s.points) - 1):
                key = (round(s.points[vi][0], 2), round(s.points[vi][1], 2))
                if key in nodes:
                    continue
                u0 = g.unit(g.sub(s.points[vi], s.points[vi - 1]))
                u1 = g.unit(g.sub(s.points[vi + 1], s.points[vi]))
                if abs(g.cross(u0, u1)) > 0.999:
                    self._square("%s_Bend%d" % (s.name, vi), s.points[vi], u0, s.width,
                                 s.width, s.pavement, group)
                elif abs(g.cross(u0, u1)) > 0.03:
                    self._disc("%s_Bend%d" % (s.name, vi), s.points[vi], s.half, s.pavement,
                               group)
            for k, (a, b) in enumerate(zip(s.points, s.points[1:])):
                road = g.band(a, b, s.half)
                walk = g.band(a, b, s.half + s.pavement)
                joined = self._node_incidences()
                end_a = s.ends if k == 0 and (si, 0) not in joined else "buildings"
                end_b = (s.ends if k == len(s.points) - 2 and
                         (si, len(s.points) - 1) not in joined else "buildings")
                # Band edges: right side, end at b, left side, end at a.
                kinds = [s.frontage[0], end_b, s.frontage[1], end_a]
                self.road_shapes.append((road, s))
                self.walk_shapes.append((walk, kinds, s.palette))
                L = g.dist(a, b)
                mid = g.lerp(a, b, 0.5)
                yaw = g.yaw_of(g.sub(b, a))
                color = s.surface or mood.asphalt
                group.append(obj("Road%d" % (k + 1), (mid[0], ROAD_Y, mid[1]), yaw,
                                 (s.width / 10, 1, L / 10),
                                 [mesh("plane", rgba(color), shadows=False)]))
                group.append(obj("Walk%d" % (k + 1), (mid[0], WALK_Y, mid[1]), yaw,
                                 ((s.width + 2 * s.pavement) / 10, 1, L / 10),
                                 [mesh("plane", rgba(mood.walk), shadows=False)]))
            self.surfaces[s.name] = group
        self._plaza_count = 0
        for p in self.plazas:
            if p.walk:
                self.walk_shapes.append((p.poly, p.edges, p.palette))
                self._plaza_count += 1
        self.walk_polys = [w for w, _, _ in self.walk_shapes]

    def _node_incidences(self):
        if not hasattr(self, "_incidences"):
            self._incidences = set()
            for node in self.nodes.values():
                for inc in node["inc"]:
                    self._incidences.add(tuple(inc))
        return self._incidences

    def _set_trim(self, node, s, d, trim):
        si = self.streets.index(s)
        p = node["point"]
        for vi, q in enumerate(s.points):
            if g.dist(p, q) < 0.02:
                self.trims[(si, vi)] = max(self.trims.get((si, vi), 0), trim)

    def _square(self, name, p, d0, across, along, pave, group=None):
        """A junction's (or a square bend's) pad: `along` metres along `d0`, `across` across."""
        mood = self.mood
        yaw = g.yaw_of(d0)
        self.road_shapes.append((g.rect(p, (across, along), yaw), None))
        self.walk_shapes.append((g.rect(p, (across + 2 * pave, along + 2 * pave), yaw),
                                 ["buildings"] * 4, None))
        target = self.junction_objects if group is None else group
        target.append(obj("Road" + name, (p[0], ROAD_Y, p[1]), yaw, (across / 10, 1, along / 10),
                          [mesh("plane", rgba(mood.asphalt), shadows=False)]))
        target.append(obj("Walk" + name, (p[0], WALK_Y, p[1]), yaw,
                          ((across + 2 * pave) / 10, 1, (along + 2 * pave) / 10),
                          [mesh("plane", rgba(mood.walk), shadows=False)]))

    def _disc(self, name, p, r, pave, group=None):
        mood = self.mood
        self.road_shapes.append((g.disc(p, r, 16), None))
        self.walk_shapes.append((g.disc(p, r + pave, 16), ["buildings"] * 16, None))
        target = self.junction_objects if group is None else group
        target.append(obj("Road" + name, (p[0], ROAD_Y - 0.01, p[1]), 0, (2 * r, 0.005, 2 * r),
                          [mesh("cylinder", rgba(mood.asphalt), shadows=False)]))
        target.append(obj("Walk" + name, (p[0], WALK_Y - 0.01, p[1]), 0,
                          (2 * (r + pave), 0.005, 2 * (r + pave)),
                          [mesh("cylinder", rgba(mood.walk), shadows=False)]))

    def _markings(self):
        mood = self.mood
        out = {}
        for si, s in enumerate(self.streets):
            group = []
            for k, (a, b) in enumerate(zip(s.points, s.points[1:])):
                L = g.dist(a, b)
                t0 = self._trim(si, k)
                t1 = self._trim(si, k + 1)
                if L - t0 - t1 < 4:
                    continue
                u = g.unit(g.sub(b, a))
                r = g.right(u)
                yaw = g.yaw_of(u)
                mid_t = (t0 + (L - t1)) / 2
                run = L - t0 - t1
                c = g.add(a, g.mul(u, mid_t))

                def line(name, off, width, color, texture=None, period=None, runlen=run,
                         centre=c):
                    p = g.add(centre, g.mul(r, off))
                    tiling = (1, runlen / period) if period else None
                    group.append(obj(name, (p[0], MARK_Y, p[1]), yaw,
                                     (width / 10, 1, runlen / 10),
                                     [mesh("plane", rgba(color), texture, tiling,
                                           shadows=False)]))

                n = k + 1
                if s.median > 0:
                    # A planter between the directions: kerb stones round a hedge, and palms.
                    parts = [obj("Planter", (0, 0.4, 0), 0, (s.median, 0.8, run),
                                 [mesh("box", rgba((0.45, 0.42, 0.38))),
                                  box_collider((1, 1, 1))]),
                             obj("Hedge", (0, 0.9, 0), 0, (s.median - 0.4, 0.2, run - 0.4),
                                 [mesh("box", rgba((0.2, 0.42, 0.2)), shadows=False)])]
                    self._count("box", 24)
                    if s.palms:
                        t = 4.0
                        while t <= run - 4.0:
                            parts.append(model_object("Palm%d" % len(parts), "palm",
                                                      (0, 0.8, t - run / 2), (t * 53) % 360))
                            self._count(MODELS["palm"].mesh, MODELS["palm"].triangles)
                            t += s.palms
                    group.append(obj("Median%d" % n, (c[0], 0, c[1]), yaw, None, None, parts))
                elif s.markings == "dash":
                    line("CentreLine%d" % n, 0, 0.16, mood.lines, "city/lane_dash", 6.0)
                elif s.markings == "double":
                    line("CentreLineA%d" % n, -0.14, 0.12, mood.yellow)
                    line("CentreLineB%d" % n, 0.14, 0.12, mood.yellow)
                if s.lanes == 2 and s.markings != "none":
                    side = (s.width - s.median) / 2
                    off = s.median / 2 + side / 2
                    line("LaneLineR%d" % n, off, 0.14, mood.lines, "city/lane_dash", 8.0)
                    line("LaneLineL%d" % n, -off, 0.14, mood.lines, "city/lane_dash", 8.0)
                if s.markings != "none":
                    line("EdgeLineR%d" % n, s.half - 0.45, 0.14, mood.lines)
                    line("EdgeLineL%d" % n, -(s.half - 0.45), 0.14, mood.lines)
                if s.zebra:
                    for end, t in (("A", t0 + 2.0), ("B", L - t1 - 2.0)):
                        if (end == "A" and (si, k) in self.trims) or \
                           (end == "B" and (si, k + 1) in self.trims):
                            p = g.add(a, g.mul(u, t))
                            group.append(obj("Crossing%s%d" % (end, n), (p[0], MARK_Y, p[1]),
                                             yaw, ((s.width - 1.2) / 10, 1, 0.3),
                                             [mesh("plane", rgba(mood.lines), "city/zebra",
                                                   ((s.width - 1.2) / 1.2, 1),
                                                   shadows=False)]))
            out[s.name] = group
        return out

    def _trim(self, si, vi):
        """How far the lines keep off corner `vi` of street `si`: a junction's trim, half a
        half-width at a bend (its disc carries no lines), a metre at a dead end."""
        s = self.streets[si]
        if (si, vi) in self.trims:
            return self.trims[(si, vi)]
        if 0 < vi < len(s.points) - 1:
            return s.half * 0.5
        return 1.0

    def _kerbs(self):
        mood = self.mood
        polys = [p for p, _ in self.road_shapes]
        out = []
        for n, (a, b, _) in enumerate(g.union_boundary(polys, 0.3)):
            mid = g.lerp(a, b, 0.5)
            if not self.on_walk(mid, 0.05):
                continue
            nrm = g.outward(a, b)
            c = g.add(mid, g.mul(nrm, 0.15))
            L = g.dist(a, b)
            out.append(obj("Kerb%d" % (n + 1), (c[0], 0.02, c[1]), g.yaw_of(g.sub(b, a)),
                           (0.3, 0.1, L), [mesh("box", rgba(mood.kerb), shadows=False)]))
        return out

    # ------------------------------------------------------------------ frontage

    def _fits(self, poly, skip_walk=False):
        if not skip_walk:
            for w in self.walk_polys:
                if g.overlap(poly, w, 0.02):
                    return False
        for r in self.reserved:
            if g.overlap(poly, r, 0.02):
                return False
        for r in self.occupied:
            if g.overlap(poly, r, 0.02):
                return False
        return True

    def _building_polys(self, model, position, yaw, scale=None):
        return [g.rect(c, s, y) for c, s, y in footprint_boxes(model, position, yaw, scale)]

    def _filler_polys(self, centre, size, yaw):
        return [g.rect(centre, size, yaw)]

    def _check_reserved(self):
        streets = [p for p, _ in self.road_shapes]
        streets += [w for w, _, _ in self.walk_shapes[:len(self.walk_shapes) - self._plaza_count]]
        plazas = [w for w, _, _ in self.walk_shapes[len(self.walk_shapes) - self._plaza_count:]]
        for poly, (name, plaza_ok) in zip(self.reserved, self.reserved_names):
            for s in streets + ([] if plaza_ok else plazas):
                if g.overlap(poly, s, 0.05):
                    c = (sum(p[0] for p in poly) / len(poly), sum(p[1] for p in poly) / len(poly))
                    raise PlanError("%s: %s at (%.1f, %.1f) stands in a street" %
                                    (self.name, name or "a landmark", c[0], c[1]))

    def _frontage(self):
        self._check_reserved()
        self.occupied = []
        buildings, walls = [], []
        pieces = g.union_boundary(self.walk_polys, 0.3)
        # The longest stretches first: they get the big buildings.
        order = sorted(range(len(pieces)), key=lambda i: (-g.dist(pieces[i][0], pieces[i][1]), i))
        covered = {}
        for i in order:
            a, b, (si, ek) = pieces[i]
            kind, palette = self._piece_kind(pieces[i])
            covered[i] = []
            if kind != "buildings":
                continue
            L = g.dist(a, b)
            u = g.unit(g.sub(b, a))
            n = g.outward(a, b)
            yaw = g.yaw_of(g.mul(n, -1))
            t = 0.0
            while t < L - 3.0:
                placed = False
                tries = palette[:]
                first = self.rng.choice(tries, [e.get("weight", 1.0) for e in tries])
                tries.remove(first)
                tries.insert(0, first)
                tries = tries[:1] + sorted(tries[1:], key=lambda e: -self._entry_width(e, L - t))
                tries += self.small
                for entry in tries:
                    made = self._try_building(entry, a, u, n, yaw, t, L - t)
                    if made is not None:
                        o, width, polys = made
                        buildings.append(o)
                        self.occupied.extend(polys)
                        covered[i].append((t, t + width))
                        gap = self.rng.uniform(0, 1)
                        t += width + (0.0 if gap < 0.7 else self.rng.uniform(2.5, 5.0))
                        placed = True
                        break
                if not placed:
                    t += 2.0
        for i, (a, b, (si, ek)) in enumerate(pieces):
            kind, _ = self._piece_kind(pieces[i])
            if kind == "open":
                continue
            L = g.dist(a, b)
            spans = sorted(covered.get(i, []))
            free = []
            t = 0.0
            for s0, s1 in spans:
                if s0 > t + 0.05:
                    free.append((t, s0))
                t = max(t, s1)
            if t < L - 0.05:
                free.append((t, L))
            for s0, s1 in free:
                walls.extend(self._wall(kind, a, b, s0, s1, len(walls)))
        return buildings, walls

    def _piece_kind(self, piece):
        """What lines a stretch of the outline: its shape's edge kind, unless a zone lies
        behind it (water and open edges stay what they are)."""
        a, b, (si, ek) = piece
        kinds = self.walk_shapes[si][1]
        kind = kinds[ek] if ek < len(kinds) else "buildings"
        palette = self.walk_shapes[si][2] or self.palette
        if kind in ("water", "open"):
            return kind, palette
        probe = g.add(g.lerp(a, b, 0.5), g.mul(g.outward(a, b), 3.0))
        for poly, zkind, zpalette in self.zones:
            if g.contains(poly, probe):
                return zkind, zpalette or palette
        return kind, palette

    def _entry_width(self, entry, room):
        if "model" in entry:
            w = MODELS[entry["model"]].width
        else:
            w = entry["width"][1]
        return w if w <= room else -w

    def _try_building(self, entry, a, u, n, yaw, t, room):
        mood = self.mood
        if "model" in entry:
            m = MODELS[entry["model"]]
            width = m.width
            if width > room:
                return None
            sy = self.rng.uniform(*entry.get("height", (1.0, 1.0)))
            scale = (1.0, sy, 1.0) if abs(sy - 1.0) > 1e-3 else None
            c = g.add(g.add(a, g.mul(u, t + width / 2)), g.mul(n, BUILD_GAP + m.front))
            polys = self._building_polys(m.name, (c[0], 0, c[1]), yaw, scale)
            if not all(self._fits(p) for p in polys):
                return None
            tint = self.rng.choice(entry.get("tints", [(1, 1, 1)]))
            boost = mood.building_boost * entry.get("boost", 1.0)
            color = [tint[0] * boost, tint[1] * boost, tint[2] * boost, 1]
            name = "%s%d" % (entry.get("name", m.name.replace("building_", "").title()),
                             len(self.occupied) + 1)
            o = model_object(name, m.name, (c[0], 0, c[1]), yaw, color, scale)
            self._count(m.mesh, m.triangles)
            top = entry.get("neon_height", ROOFS.get(m.name, m.height)) * sy
            wall = m.boxes[0][0][2] + m.boxes[0][1][2] / 2
            self._neon(o, entry, (1.0, sy, 1.0), width * 0.9, top, wall + 0.12)
            return o, width, polys
        # A plain block with a facade picture: any width that fits.
        wmin, wmax = entry["width"]
        width = min(wmax, room)
        if width < wmin:
            return None
        width = min(width, self.rng.uniform(wmin, wmax))
        depth = self.rng.uniform(*entry["depth"])
        height = self.rng.uniform(*entry["height"])
        c = g.add(g.add(a, g.mul(u, t + width / 2)), g.mul(n, BUILD_GAP + depth / 2))
        polys = self._filler_polys(c, (width, depth), yaw)
        if not all(self._fits(p) for p in polys):
            # Shallower before giving up: corners leave little room behind.
            depth = entry["depth"][0]
            c = g.add(g.add(a, g.mul(u, t + width / 2)), g.mul(n, BUILD_GAP + depth / 2))
            polys = self._filler_polys(c, (width, depth), yaw)
            if not all(self._fits(p) for p in polys):
                return None
        tint = self.rng.choice(entry.get("tints", [(1, 1, 1)]))
        boost = mood.building_boost * entry.get("boost", 1.0)
        floor = entry.get("floor", 3.2)
        bay = entry.get("bay", 3.6)
        tex = entry["texture"]
        name = "%s%d" % (entry.get("name", "Block"), len(self.occupied) + 1)
        roof = entry.get("roof", (0.3, 0.3, 0.32))
        o = obj(name, (c[0], height / 2, c[1]), yaw, (width, height, depth),
                [mesh("box", [tint[0] * boost, tint[1] * boost, tint[2] * boost, 1], tex,
                      (max(1, round(width / bay)), max(1, round(height / floor)))),
                 box_collider((1, 1, 1))],
                [obj("Roof", (0, 0.5 + 0.2 / height, 0), 0,
                     (1 + 0.4 / width, 0.4 / height, 1 + 0.4 / depth),
                     [mesh("box", rgba(roof))])])
        self._count("box:" + tex, 24)
        self._neon(o, entry, (width, height, depth), width * 0.96, height / 2 - 0.1,
                   depth / 2 + 0.12, unit=True)
        return o, width, polys

    def _neon(self, o, entry, scale, width, top, front, unit=False):
        """A lit strip along the top of a building's front, for the night districts: a colour
        above 1 stays bright in the dark (the lighting scales it down)."""
        neon = entry.get("neon")
        if not neon or self.rng.uniform(0, 1) > neon[0]:
            return
        color = self.rng.choice(neon[1])
        sx, sy, sz = scale
        # On a tall front the strip is a shop sign over the street, where the rider sees it.
        base = scale[1] / 2 if unit else 0.0
        if top + base > 12.0:
            top = 4.2 - base
        # In the block's own unit frame when its scale makes its size.
        pos = (0, top / sy, front / sz)
        child = obj("Neon", pos, 0, (width / sx, 0.22 / sy, 0.12 / sz),
                    [mesh("box", rgba(color), shadows=False, receive=False)])
        o.setdefault("children", []).append(child)
        self._count("box", 12)

    def _wall(self, kind, a, b, s0, s1, index):
        mood = self.mood
        u = g.unit(g.sub(b, a))
        n = g.outward(a, b)
        if kind == "water":
            height, thick, color, name = 1.0, 0.5, (0.72, 0.72, 0.7), "QuayRail"
        elif kind == "fence":
            height, thick, color, name = 1.6, 0.4, (0.25, 0.4, 0.22), "Hedge"
        else:
            height, thick, color, name = mood.wall_height, 0.6, mood.wall, "Wall"
        off = BUILD_GAP + thick / 2 if kind != "water" else thick / 2 + 0.05
        # Walls reach past their ends where that closes a corner without touching a street.
        def clear(t_from, t_to):
            p0 = g.add(a, g.mul(u, t_from))
            p1 = g.add(a, g.mul(u, t_to))
            poly = g.band(g.add(p0, g.mul(n, off)), g.add(p1, g.mul(n, off)), thick / 2)
            return all(not g.overlap(poly, w, 0.02) for w in self.walk_polys)

        # Only at the outline's corners: between buildings the wall stops at their sides.
        reach = thick + 0.4
        L = g.dist(a, b)
        e0 = reach if s0 < 0.05 and clear(s0 - reach, s0 + 0.01) else 0.0
        e1 = reach if s1 > L - 0.05 and clear(s1 - 0.01, s1 + reach) else 0.0
        # Where the outline turns out round a corner, a wall's end would reach into the next
        # street: cut it back until it stands clear.
        while s1 - s0 > 0.2 and not clear(s0 - e0, s1 + e1):
            if clear(s0 - e0, s1 + e1 - 0.25):
                s1 -= 0.25
            elif clear(s0 - e0 + 0.25, s1 + e1):
                s0 += 0.25
            else:
                s0 += 0.25
                s1 -= 0.25
        if s1 - s0 <= 0.2:
            return []
        p0 = g.add(a, g.mul(u, s0 - e0))
        p1 = g.add(a, g.mul(u, s1 + e1))
        L = g.dist(p0, p1)
        c = g.add(g.lerp(p0, p1, 0.5), g.mul(n, off))
        yaw = g.yaw_of(u)
        texture = mood.wall_texture if kind not in ("water", "fence") else None
        tiling = (max(1, round(L / mood.wall_period)), 1) if texture else None
        comps = [mesh("box", rgba(color), texture, tiling), box_collider((1, 1, 1))]
        self._count("box", 12)
        children = None
        if kind == "water":
            # A rail on posts: a bar along the top and a darker kerb at the bottom.
            children = [obj("Rail", (0, 0.55, 0), 0, (1.1, 0.08, 1.0),
                            [mesh("box", rgba((0.85, 0.2, 0.15)), shadows=False)])]
            comps[0] = mesh("box", rgba(color))
        return [obj("%s%d" % (name, index + 1), (c[0], height / 2, c[1]), yaw, (thick, height, L),
                    comps, children)]

    # ------------------------------------------------------------------ street furniture

    def _furniture(self):
        mood = self.mood
        out = []
        spots = list(self.prop_spots)

        def free(p, r):
            return all(g.dist(p, q) > r + rq for q, rq in spots)

        def place(model, name, p, yaw, r, glow=False, color=None):
            polys = self._building_polys(model, (p[0], 0, p[1]), yaw)
            for poly in polys:
                if any(g.overlap(poly, rd, 0.0) for rd, _ in self.road_shapes):
                    return False
                if any(g.overlap(poly, o, 0.0) for o in self.occupied + self.reserved):
                    return False
            if not self.on_walk(p, -0.3) or not free(p, r):
                return False
            o = model_object(name, model, (p[0], 0, p[1]), yaw, color)
            if glow and mood.lamp_glow:
                o["children"] = [obj("Glow", (0, 5.83, 1.5), 0, (0.3, 0.05, 0.6),
                                     [mesh("box", rgba(mood.lamp_glow), shadows=False,
                                           receive=False)])]
                self._count("box", 12)
            out.append(o)
            spots.append((p, r))
            self._count(MODELS[model].mesh, MODELS[model].triangles)
            return True

        for si, s in enumerate(self.streets):
            for k, (a, b) in enumerate(zip(s.points, s.points[1:])):
                L = g.dist(a, b)
                u = g.unit(g.sub(b, a))
                r = g.right(u)
                t0 = self.trims.get((si, k), 2.0) + 3.0
                t1 = L - self.trims.get((si, k + 1), 2.0) - 3.0
                for side, kind in ((1, s.frontage[0]), (-1, s.frontage[1])):
                    if kind in ("water", "open"):
                        continue
                    nrm = g.mul(r, side)
                    phase = 0.0 if side > 0 else 0.5
                    if s.lamps:
                        t = t0 + s.lamps * phase
                        while t <= t1:
                            p = g.add(g.add(a, g.mul(u, t)), g.mul(nrm, s.half + 0.6))
                            place("street_lamp", "Lamp%d" % (len(out) + 1), p,
                                  g.yaw_of(g.mul(nrm, -1)), 0.8, glow=True)
                            t += s.lamps
                    side_palms = s.palms if s.median <= 0 else 0
                    for model, spacing in (("tree", s.trees), ("palm", side_palms)):
                        if not spacing:
                            continue
                        t = t0 + spacing * (0.5 + phase / 2)
                        while t <= t1:
                            p = g.add(g.add(a, g.mul(u, t)), g.mul(nrm, s.half + 1.5))
                            place(model, model.title() + "%d" % (len(out) + 1), p,
                                  (t * 37) % 360, 1.5)
                            t += spacing
        return out

    # ------------------------------------------------------------------ whole

    def _count(self, key, tris):
        n, t = self.counts.get(key, (0, 0))
        self.counts[key] = (n + 1, t + tris)

    def build(self):
        """The city's root objects: Navigation, Sun, City and Routes (the routes are added by
        the district through `routes`)."""
        mood = self.mood
        self._shapes()
        markings = self._markings()
        kerbs = self._kerbs()
        buildings, walls = self._frontage()
        furniture = self._furniture()

        roads = []
        for s in self.streets:
            children = self.surfaces[s.name] + markings.get(s.name, [])
            roads.append(obj(s.name, children=children))
        if self.junction_objects:
            roads.append(obj("Junctions", children=self.junction_objects))
        plazas = []
        for p in self.plazas:
            if not p.walk:
                continue
            # A convex plaza drawn as a fan of planes would seam; plazas are rectangles or
            # drawn as their bounding rectangle's parts: take the rectangle when it is one.
            plazas.append(self._plaza_surface(p))
        if plazas:
            roads.append(obj("Plazas", children=plazas))
        if kerbs:
            roads.append(obj("Kerbs", children=kerbs))

        xmin, zmin, xmax, zmax = self.bounds
        ground_boxes = self.ground_boxes or [self.bounds]
        ground = []
        for i, (x0, z0, x1, z1) in enumerate(ground_boxes):
            ground.append(obj("Ground%d" % (i + 1) if len(ground_boxes) > 1 else "Ground",
                              ((x0 + x1) / 2, -0.5, (z0 + z1) / 2), 0, None,
                              [box_collider((x1 - x0, 1.0, z1 - z0), layer="Ground")]))
        span = max(xmax - xmin, zmax - zmin) + 1200
        lx0, lz0, lx1, lz1 = self.land or ((xmin + xmax - span) / 2, (zmin + zmax - span) / 2,
                                           (xmin + xmax + span) / 2, (zmin + zmax + span) / 2)
        ground.append(obj("Land", ((lx0 + lx1) / 2, GROUND_Y, (lz0 + lz1) / 2), 0,
                          ((lx1 - lx0) / 10, 1, (lz1 - lz0) / 10),
                          [mesh("plane", rgba(mood.ground), shadows=False)]))
        city = [obj("Ground", children=ground), obj("Roads", children=roads),
                obj("Buildings", children=buildings + walls),
                obj("Props", children=furniture + self.props),
                obj("Landmarks", children=self.landmarks)] + self.extra_city
        self.object_count = sum(count_objects(o) for o in city)
        return city

    def _plaza_surface(self, p):
        poly = p.poly
        mood = self.mood
        if len(poly) == 4:
            e0 = g.sub(poly[1], poly[0])
            e1 = g.sub(poly[2], poly[1])
            if abs(g.dot(e0, e1)) < 1e-3 * g.length(e0) * g.length(e1):
                c = g.lerp(poly[0], poly[2], 0.5)
                yaw = g.yaw_of(e1)
                size = (g.length(e0), g.length(e1))
                tiling = p.tiling or None
                return obj("Walk" + p.name, (c[0], WALK_Y + 0.005, c[1]), yaw,
                           (size[0] / 10, 1, size[1] / 10),
                           [mesh("plane", rgba(p.color), p.texture, tiling, shadows=False)])
        # Any other convex outline: a disc of the same area's radius would not match; use the
        # flat cylinder through its corners only when it is a regular polygon (a round plaza).
        c = (sum(q[0] for q in poly) / len(poly), sum(q[1] for q in poly) / len(poly))
        r = g.dist(c, poly[0])
        return obj("Walk" + p.name, (c[0], WALK_Y - 0.005, c[1]), 0, (2 * r, 0.005, 2 * r),
                   [mesh("cylinder", rgba(p.color), shadows=False)])

    def environment(self):
        """The Navigation and Sun root objects."""
        m = self.mood
        nav = obj("Navigation", components=[{
            "type": "NavMeshSettings", "cellSize": 0.3, "cellHeight": 0.2, "agentRadius": 0.5,
            "agentHeight": 1.8, "agentMaxClimb": 0.4, "agentMaxSlope": 40,
            "regions": "Monotone", "tileSize": 128}])
        sun = obj("Sun", rotation=m.sun_rotation, components=[
            {"type": "Light", "color": rgba(m.sun_color), "intensity": m.sun_intensity,
             "shadows": m.shadows, "shadowStrength": m.shadow_strength, "shadowDistance": 50,
             "shadowResolution": 1024},
            {"type": "RenderSettings", "ambientColor": rgba(m.ambient), "fog": True,
             "fogColor": rgba(m.sky), "fogMode": "Linear", "fogStart": m.fog_start,
             "fogEnd": m.fog_end}])
        return nav, sun


def count_objects(o):
    return 1 + sum(count_objects(c) for c in o.get("children", []))


def triangles_of(o):
    """Triangles drawn for an object tree (models by the kit's table, primitives as made)."""
    total = 0
    for c in o.get("components", []):
        if c.get("type") == "MeshRenderer":
            m = c["mesh"]
            if m.startswith("model:"):
                total += MODELS[m[6:-4]].triangles
            else:
                total += PRIMITIVE_TRIANGLES.get(m, 0)
    return total + sum(triangles_of(ch) for ch in o.get("children", []))
