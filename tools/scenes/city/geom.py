"""Flat geometry on the ground plane for the city tool: points are (x, z) tuples in metres,
x east and z north as the game sees the ground from above; shapes are convex polygons with
their corners counter-clockwise (seen from above, x to the right and z up the page).

Everything here is plain arithmetic on floats so the same plan always gives the same city.
"""

import math

EPS = 1e-6


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, k):
    return (a[0] * k, a[1] * k)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1]


def cross(a, b):
    return a[0] * b[1] - a[1] * b[0]


def length(a):
    return math.hypot(a[0], a[1])


def dist(a, b):
    return length(sub(a, b))


def unit(a):
    n = length(a)
    return (a[0] / n, a[1] / n)


def left(u):
    """`u` turned a quarter to the left (counter-clockwise seen from above)."""
    return (-u[1], u[0])


def right(u):
    """`u` turned a quarter to the right: the side cars keep to."""
    return (u[1], -u[0])


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def yaw_of(direction):
    """The yaw in degrees that turns an object's forward (+Z) to `direction`."""
    return math.degrees(math.atan2(direction[0], direction[1]))


def rotate(p, yaw):
    """`p` in an object's frame, placed by a turn of `yaw` degrees about the vertical."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    return (p[0] * c + p[1] * s, -p[0] * s + p[1] * c)


def rect(center, size, yaw=0.0):
    """The rectangle `size` = (across x, along z) of an object at `center` turned by `yaw`."""
    hx, hz = size[0] / 2, size[1] / 2
    corners = [(-hx, -hz), (hx, -hz), (hx, hz), (-hx, hz)]
    pts = [add(center, rotate(c, yaw)) for c in corners]
    return ccw(pts)


def band(a, b, half_width, extend_a=0.0, extend_b=0.0):
    """The rectangle along the segment a -> b, `half_width` either side of it, reaching
    `extend_a` beyond a and `extend_b` beyond b."""
    u = unit(sub(b, a))
    n = left(u)
    a0 = sub(a, mul(u, extend_a))
    b0 = add(b, mul(u, extend_b))
    return [sub(a0, mul(n, half_width)), sub(b0, mul(n, half_width)),
            add(b0, mul(n, half_width)), add(a0, mul(n, half_width))]


def disc(center, radius, sides=16):
    """A regular polygon standing in for a circle (its corners on the circle)."""
    return [(center[0] + radius * math.cos(2 * math.pi * k / sides),
             center[1] + radius * math.sin(2 * math.pi * k / sides)) for k in range(sides)]


def area2(poly):
    s = 0.0
    for i in range(len(poly)):
        s += cross(poly[i], poly[(i + 1) % len(poly)])
    return s


def ccw(poly):
    return poly if area2(poly) > 0 else list(reversed(poly))


def edges(poly):
    for i in range(len(poly)):
        yield poly[i], poly[(i + 1) % len(poly)]


def outward(a, b):
    """Outward normal of the edge a -> b of a counter-clockwise polygon."""
    return right(unit(sub(b, a)))


def contains(poly, p, margin=0.0):
    """Whether `p` lies inside `poly` or within `margin` of it (on the edge counts)."""
    for a, b in edges(poly):
        if dot(sub(p, a), outward(a, b)) > margin + EPS:
            return False
    return True


def overlap(pa, pb, margin=0.0):
    """Whether two convex polygons overlap by more than `margin` (separating axes): touching
    along an edge or a corner is no overlap."""
    for poly in (pa, pb):
        for a, b in edges(poly):
            n = outward(a, b)
            lo_a = min(dot(p, n) for p in pa)
            hi_a = max(dot(p, n) for p in pa)
            lo_b = min(dot(p, n) for p in pb)
            hi_b = max(dot(p, n) for p in pb)
            if hi_a <= lo_b + margin or hi_b <= lo_a + margin:
                return False
    return True


def clip_inside(a, b, poly, collinear_inside):
    """The stretch [t0, t1] of the segment a + t (b - a) that lies in `poly`, or None.

    A segment running along one of the polygon's edges is inside when `collinear_inside`
    says so for that edge's outward normal: that is how two shapes sharing a border keep
    exactly one copy of it (facing the same way) or none (facing each other)."""
    t0, t1 = 0.0, 1.0
    d = sub(b, a)
    seg_len = length(d)
    for p, q in edges(poly):
        n = outward(p, q)
        f0 = dot(sub(a, p), n)
        f1 = dot(sub(b, p), n)
        if abs(f0) < 1e-4 and abs(f1) < 1e-4:
            if collinear_inside(n):
                continue
            return None
        # Inside the half plane where f(t) <= 0 (with a hair of tolerance).
        tol = 1e-4
        if f0 > tol and f1 > tol:
            return None
        if f0 <= tol and f1 <= tol:
            continue
        t = (f0 - tol) / (f0 - f1) if abs(f0 - f1) > EPS else 0.0
        if f0 > tol:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t1 - t0 <= 1e-9:
            return None
    if (t1 - t0) * seg_len < 1e-3:
        return None
    return (t0, t1)


def union_boundary(polys, min_length=0.05):
    """The outline of the union of convex polygons as pieces (a, b, i): segments running with
    the union on their left (counter-clockwise), `i` the index of the polygon each comes
    from and the edge index within it as (i, k)."""
    pieces = []
    for i, poly in enumerate(polys):
        for k, (a, b) in enumerate(edges(poly)):
            n_e = outward(a, b)
            covered = []
            for j, other in enumerate(polys):
                if j == i:
                    continue
                # Same outline facing the same way: the lower index keeps it.
                span = clip_inside(a, b, other,
                                   lambda n, j=j: dot(n, n_e) < 0 or j < i)
                if span is not None:
                    covered.append(span)
            covered.sort()
            t = 0.0
            free = []
            for s0, s1 in covered:
                if s0 > t:
                    free.append((t, s0))
                t = max(t, s1)
            if t < 1.0:
                free.append((t, 1.0))
            seg_len = dist(a, b)
            for s0, s1 in free:
                if (s1 - s0) * seg_len >= min_length:
                    pieces.append((lerp(a, b, s0), lerp(a, b, s1), (i, k)))
    return pieces


def segment_hits_polygon(a, b, poly):
    return clip_inside(a, b, poly, lambda n: True) is not None


def line_intersection(p, u, q, v):
    """Where the line p + s u meets the line q + t v, or None when they are parallel."""
    den = cross(u, v)
    if abs(den) < 1e-9:
        return None
    s = cross(sub(q, p), v) / den
    return add(p, mul(u, s))


def simplify(poly):
    """The polygon without corners that lie on a straight edge."""
    out = []
    n = len(poly)
    for i in range(n):
        a, b, c = poly[i - 1], poly[i], poly[(i + 1) % n]
        if abs(cross(unit(sub(b, a)), unit(sub(c, b)))) > 1e-6:
            out.append(b)
    return out


def inset(poly, d):
    """A convex polygon moved in by `d` on every edge (out for a negative `d`)."""
    poly = simplify(poly)
    lines = []
    for a, b in edges(poly):
        n = outward(a, b)
        lines.append((sub(a, mul(n, d)), unit(sub(b, a))))
    out = []
    for i in range(len(lines)):
        p, u = lines[i - 1]
        q, v = lines[i]
        out.append(line_intersection(p, u, q, v))
    return out


def regular(center, radius, sides, start_deg):
    """The corners of a regular polygon, counter-clockwise from the angle `start_deg`."""
    return [(center[0] + radius * math.cos(math.radians(start_deg + 360.0 * k / sides)),
             center[1] + radius * math.sin(math.radians(start_deg + 360.0 * k / sides)))
            for k in range(sides)]
