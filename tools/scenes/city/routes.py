"""The Routes root of a city: named empty objects whose children, in order, are the
way-points the actors use.

Every route object stands on its first way-point and holds all of its way-points as children
named P1, P2, ... in order, so both readers of the game find the same route: the path walker
(`NavMeshMovement.MovingPoints`, the scripted walker `MoveTowards`) takes the direct children,
and the traffic car (`CarsWaypoint.PathNo`) takes the route object and then its children (its
first way-point twice over, which it passes at once). A closed loop ends on its first point.
"""

from .kit import obj

ROUTE_Y = 0.0


def point3(p, y=ROUTE_Y):
    return (p[0], y, p[1]) if len(p) == 2 else tuple(p)


def chain(name, points, y=ROUTE_Y):
    pts = [point3(p, y) for p in points]
    if not pts:
        raise ValueError("route %s has no way-points" % name)
    first = pts[0]
    children = []
    for i, p in enumerate(pts):
        local = (p[0] - first[0], p[1] - first[1], p[2] - first[2])
        children.append(obj("P%d" % (i + 1), local))
    # Never turned: the children's places are offsets in the world's axes.
    return obj(name, first, 0.0, children=children)


def spot(name, p, yaw, y=ROUTE_Y):
    return obj(name, point3(p, y), yaw)


def there_and_back(points):
    """A patrol walked out and back: the way-points out, then the same ones back."""
    pts = list(points)
    return pts + list(reversed(pts[:-1]))
