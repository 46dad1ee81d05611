"""Parts of a built city for scenes that show only a corner of it (the chase cut-scene).

    from city import crop
    near = crop.Near([walk_points, chase_points])        # polylines of (x, z)
    kept = crop.crop(city.roots, [(near, 80)], keep=["City/Landmarks/Tower"])
    walked = crop.take_colliders(kept, (x0, z0, x1, z1))  # kept loses those colliders

`crop` keeps whole objects (an object with components goes with everything under it) whose
footprint comes within a distance of some polylines or that some cameras see across the ground
(`Sight`), and the groups that hold them;
`take_colliders` moves the colliders of the objects standing in a rectangle out into a tree of
their own (the same places, nothing drawn), for a navigation bake that must see them while the
drawn city is switched off. Places are read as the cities write them: positions, a yaw and a
scale per object, parents never pitched or rolled.
"""

import copy
import math

from .kit import MODELS

# Unit primitives are one metre across, the plane ten.
PRIMITIVE_SIZE = {"box": 1.0, "cylinder": 1.0, "sphere": 1.0, "capsule": 1.0, "plane": 10.0}
# A model the kit does not list: as wide as a building.
UNKNOWN_MODEL_RADIUS = 10.0


def _yaw(o):
    return math.radians((o.get("rotation") or [0, 0, 0])[1])


def _scale(o):
    return o.get("scale") or [1, 1, 1]


def _turn(x, z, yaw):
    """(x, z) turned by `yaw` about the up axis, as a node's rotation turns its children."""
    c, s = math.cos(yaw), math.sin(yaw)
    return (x * c + z * s, -x * s + z * c)


class Place:
    """Where an object stands on the ground: its world (x, z), yaw and the scale it draws at."""

    def __init__(self, x=0.0, z=0.0, yaw=0.0, sx=1.0, sz=1.0):
        self.x, self.z, self.yaw, self.sx, self.sz = x, z, yaw, sx, sz

    def child(self, o):
        px, _, pz = o.get("position") or [0, 0, 0]
        dx, dz = _turn(px * self.sx, pz * self.sz, self.yaw)
        s = _scale(o)
        return Place(self.x + dx, self.z + dz, self.yaw + _yaw(o), self.sx * s[0],
                     self.sz * s[2])


def _own_radius(o, place):
    """How far the object's own shapes reach from its pivot on the ground (metres)."""
    r = 0.0
    scale = max(abs(place.sx), abs(place.sz))
    for c in o.get("components", []):
        t = c["type"]
        if t == "MeshRenderer":
            mesh = c.get("mesh", "")
            if mesh in PRIMITIVE_SIZE:
                size = PRIMITIVE_SIZE[mesh]
                r = max(r, 0.5 * size * math.hypot(place.sx, place.sz))
            elif mesh.startswith("model:"):
                m = MODELS.get(mesh[len("model:"):-len(".glb")])
                reach = (0.5 * math.hypot(m.width, 2 * max(m.front, m.back)) if m
                         else UNKNOWN_MODEL_RADIUS)
                r = max(r, reach * scale)
        elif t == "BoxCollider":
            sx, _, sz = c.get("size", [1, 1, 1])
            cx, _, cz = c.get("center", [0, 0, 0])
            r = max(r, (math.hypot(cx, cz) + 0.5 * math.hypot(sx, sz)) * scale)
        elif t in ("SphereCollider", "CapsuleCollider"):
            cx, _, cz = c.get("center", [0, 0, 0])
            r = max(r, (math.hypot(cx, cz) + c.get("radius", 0.5)) * scale)
    return r


def reach(o, place):
    """The radius round the object's pivot that holds it and everything under it."""
    r = _own_radius(o, place)
    for ch in o.get("children", []):
        p = place.child(ch)
        r = max(r, math.hypot(p.x - place.x, p.z - place.z) + reach(ch, p))
    return r


class Near:
    """Distance from a point to the nearest of some polylines (lists of (x, z))."""

    def __init__(self, lines):
        self.segments = []
        for line in lines:
            pts = [(float(p[0]), float(p[-1])) for p in line]
            if len(pts) == 1:
                pts = pts * 2
            self.segments += list(zip(pts, pts[1:]))

    def __call__(self, x, z):
        best = float("inf")
        for (ax, az), (bx, bz) in self.segments:
            dx, dz = bx - ax, bz - az
            n = dx * dx + dz * dz
            t = 0.0 if n == 0 else max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / n))
            best = min(best, math.hypot(x - (ax + t * dx), z - (az + t * dz)))
        return best


def _world_y(o, parent_y, parent_sy):
    py = (o.get("position") or [0, 0, 0])[1]
    return parent_y + py * parent_sy, parent_sy * _scale(o)[1]


def _top(o, y, sy):
    """How high the object's own shapes reach (metres above the ground)."""
    top = y
    for c in o.get("components", []):
        t = c["type"]
        if t == "MeshRenderer":
            mesh = c.get("mesh", "")
            if mesh in PRIMITIVE_SIZE and mesh != "plane":
                top = max(top, y + 0.5 * abs(sy))
            elif mesh.startswith("model:"):
                m = MODELS.get(mesh[len("model:"):-len(".glb")])
                top = max(top, y + (m.height if m else 10.0) * abs(sy))
        elif t == "BoxCollider":
            cy = c.get("center", [0, 0, 0])[1]
            top = max(top, y + (cy + 0.5 * c.get("size", [1, 1, 1])[1]) * abs(sy))
    return top


def _boxes(o, place):
    """The object's box colliders on the ground: (centre x, z, along x, z, half length, half
    width) each, in world axes."""
    out = []
    for c in o.get("components", []):
        if c["type"] != "BoxCollider" or c.get("isTrigger", False):
            continue
        sx, _, sz = c.get("size", [1, 1, 1])
        cx, _, cz = c.get("center", [0, 0, 0])
        dx, dz = _turn(cx * place.sx, cz * place.sz, place.yaw)
        ux, uz = _turn(1, 0, place.yaw)
        out.append((place.x + dx, place.z + dz, ux, uz, 0.5 * abs(sx * place.sx),
                    0.5 * abs(sz * place.sz)))
    return out


def _shapes(o, place):
    """The ground footprints of the object's drawn shapes, as _boxes gives them."""
    out = []
    ux, uz = _turn(1, 0, place.yaw)
    for c in o.get("components", []):
        if c["type"] != "MeshRenderer":
            continue
        mesh = c.get("mesh", "")
        if mesh in PRIMITIVE_SIZE:
            half = 0.5 * PRIMITIVE_SIZE[mesh]
            out.append((place.x, place.z, ux, uz, half * abs(place.sx), half * abs(place.sz)))
        elif mesh.startswith("model:"):
            m = MODELS.get(mesh[len("model:"):-len(".glb")])
            if m is None:
                r = UNKNOWN_MODEL_RADIUS
                out.append((place.x, place.z, ux, uz, r, r))
                continue
            # Its front reaches `front` ahead of the pivot (+Z), its back `back` behind.
            dx, dz = _turn(0, 0.5 * (m.front - m.back) * place.sz, place.yaw)
            out.append((place.x + dx, place.z + dz, ux, uz, 0.5 * m.width * abs(place.sx),
                        0.5 * (m.front + m.back) * abs(place.sz)))
    return out


def _ray_box(ex, ez, rx, rz, box):
    """Where a ray from (ex, ez) along (rx, rz) enters a box on the ground, or None."""
    cx, cz, ux, uz, hx, hz = box
    # In the box's own axes.
    ox, oz = (ex - cx) * ux + (ez - cz) * uz, -(ex - cx) * uz + (ez - cz) * ux
    dx, dz = rx * ux + rz * uz, -rx * uz + rz * ux
    t0, t1 = 0.0, float("inf")
    for o_, d_, h in ((ox, dx, hx), (oz, dz, hz)):
        if abs(d_) < 1e-12:
            if abs(o_) > h:
                return None
            continue
        a, b = (-h - o_) / d_, (h - o_) / d_
        t0, t1 = max(t0, min(a, b)), min(t1, max(a, b))
        if t0 > t1:
            return None
    return t0


class Sight:
    """What some eyes can see of a city across the ground, buildings hiding what stands behind
    them: along rays every `step` degrees over each eye's turn (x, height, z, yaw from, yaw to;
    yaws in degrees), an object is seen where it rises above everything nearer on the ray
    (its top seen higher than theirs), out to `length` metres (lines and kerbs on the ground
    to `flat`). Only box colliders hide; what has none (road surfaces, markings, glows) hides
    nothing."""

    # Lines and kerbs on the ground (lower than this, narrower than that) melt into the road
    # surface further off than `flat` metres: not worth drawing.
    FLAT_TOP = 0.25
    FLAT_WIDTH = 4.0

    def __init__(self, roots, eyes, length, step=0.5, flat=60.0):
        self.length = length
        self.flat = flat
        units = []

        def visit(o, path, place, y, sy):
            here = place.child(o)
            wy, wsy = _world_y(o, y, sy)
            full = path + "/" + o["name"] if path else o["name"]
            if o.get("components"):
                units.append((full, here, reach(o, here), _top(o, wy, wsy), _boxes(o, here),
                              _shapes(o, here)))
                return
            for ch in o.get("children", []):
                visit(ch, full, here, wy, wsy)

        for r in roots:
            visit(r, "", Place(), 0.0, 1.0)
        self.seen = set()
        for eye in eyes:
            self._look(units, eye, step)

    def _look(self, units, eye, step):
        ex, ey, ez, lo, hi = eye
        near = []
        for path, place, r, top, boxes, shapes in units:
            d = math.hypot(place.x - ex, place.z - ez)
            if d - r > self.length:
                continue
            mid = math.degrees(math.atan2(place.x - ex, place.z - ez))
            # Seen all round from within its reach (the ground under the eye, a long wall).
            half = 180.0 if d <= r else math.degrees(math.asin(r / d))
            outline = boxes + shapes
            thin = top <= self.FLAT_TOP and all(2 * min(b[4], b[5]) < self.FLAT_WIDTH
                                                for b in outline)
            near.append((path, mid, half, top, boxes, outline, self.flat if thin else self.length))
        n = max(1, int(math.ceil((hi - lo) / step)))
        for i in range(n + 1):
            yaw = lo + (hi - lo) * i / n
            rx, rz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
            hits = []
            for path, mid, half, top, boxes, outline, far in near:
                if abs((yaw - mid + 180) % 360 - 180) > half:
                    continue
                ts = [t for t in (_ray_box(ex, ez, rx, rz, b) for b in outline) if t is not None]
                if not ts:
                    continue
                t = min(ts)
                if t <= far:
                    hits.append((t, path, top, bool(boxes)))
            hits.sort()
            highest = -math.pi
            for t, path, top, hides in hits:
                rise = math.atan2(top - ey, max(t, 0.1))
                if rise > highest:
                    self.seen.add(path)
                if hides:
                    highest = max(highest, rise)

    def __call__(self, path):
        return path in self.seen


def crop(roots, areas, keep=()):
    """Copies of `roots` holding only the objects that come within reach of one of `areas`, and
    the objects at the paths in `keep` (landmarks seen from afar). An area is a Near and how
    far from it objects are kept (metres, or a function of the object's path giving them), or
    a Sight: what it sees is kept. Groups left empty go."""

    def wanted(full, here, o):
        r = reach(o, here)
        for area in areas:
            if isinstance(area, Sight):
                if area(full):
                    return True
                continue
            near, distance = area
            d = distance(full) if callable(distance) else distance
            if near(here.x, here.z) - r <= d:
                return True
        return False

    def visit(o, path, place):
        here = place.child(o)
        full = path + "/" + o["name"] if path else o["name"]
        if any(full == k or full.startswith(k + "/") for k in keep):
            return copy.deepcopy(o)
        if o.get("components"):
            return copy.deepcopy(o) if wanted(full, here, o) else None
        kids = [k for k in (visit(ch, full, here) for ch in o.get("children", [])) if k]
        if not kids:
            return None
        out = {k: v for k, v in o.items() if k != "children"}
        out["children"] = kids
        return out

    return [k for k in (visit(r, "", Place()) for r in roots) if k]


def _is_collider(c):
    return c["type"].endswith("Collider") and not c.get("isTrigger", False)


def take_colliders(roots, rect, skip=()):
    """Moves the colliders of the objects that reach into `rect` (x0, z0, x1, z1) out of
    `roots` (changed in place) into a tree of their own with the same groups and places, and
    returns that tree's roots. Objects at the paths in `skip` (a ground that covers the city)
    keep theirs."""
    x0, z0, x1, z1 = rect

    def meets(place, r):
        dx = max(x0 - place.x, 0.0, place.x - x1)
        dz = max(z0 - place.z, 0.0, place.z - z1)
        return math.hypot(dx, dz) <= r

    def visit(o, path, place):
        here = place.child(o)
        full = path + "/" + o["name"] if path else o["name"]
        if any(full == s or full.startswith(s + "/") for s in skip):
            return None
        kids = [k for k in (visit(ch, full, here) for ch in o.get("children", [])) if k]
        mine = []
        if any(_is_collider(c) for c in o.get("components", [])) and \
                meets(here, _own_radius(o, here)):
            mine = [c for c in o["components"] if _is_collider(c)]
            o["components"] = [c for c in o["components"] if not _is_collider(c)]
        if not mine and not kids:
            return None
        out = {k: v for k, v in o.items()
               if k in ("name", "position", "rotation", "scale")}
        if mine:
            out["components"] = mine
        if kids:
            out["children"] = kids
        return out

    return [k for k in (visit(r, "", Place()) for r in roots) if k]


def count(objects):
    return sum(1 + count(o.get("children", [])) for o in objects)
