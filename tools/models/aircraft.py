"""The player's aircraft and the enemy aircraft: propeller planes, nose towards -Y here."""

import math

from lowpoly import Model, Part, empty, mat, root


def propeller(name, at, hub, blade, tip, blades=3, radius=1.1):
    """A spinner and blades, pivot on the shaft, turning about the plane's length."""
    p = Part(name, pivot=at)
    x, y, z = at
    p.cyl(0.24, 0.5, (x, y - 0.05, z), hub, axis='Y', n=10, radius2=0.04, rot=(90, 0, 0))
    p.cyl(0.24, 0.12, (x, y + 0.2, z), hub, axis='Y', n=10)
    for k in range(blades):
        a = 360.0 * k / blades
        ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
        mid = radius * 0.5
        p.box((0.18, 0.05, radius * 0.85), (x + sa * mid, y + 0.05, z + ca * mid), blade,
              rot=(0, a, 0), taper=(0.7, 1.0))
        p.box((0.14, 0.055, 0.16), (x + sa * radius * 0.92, y + 0.05, z + ca * radius * 0.92),
              tip, rot=(0, a, 0))
    return p


def gear(p, x, y, z_top, wheel_r, strut, tyre, hub):
    p.cyl(0.05, z_top - wheel_r, (x, y, (z_top + wheel_r) / 2), strut, n=6)
    p.cyl(wheel_r, 0.16, (x, y, wheel_r), tyre, axis='X', n=10)
    p.cyl(wheel_r * 0.5, 0.18, (x, y, wheel_r), hub, axis='X', n=8)
    p.box((0.08, 0.5, 0.5), (x + 0.1 * (1 if x > 0 else -1), y - 0.05, z_top - 0.3), strut)


def nose_gear(p, y, z_top, strut, hub, wheel_r=0.22):
    p.cyl(0.045, z_top - wheel_r, (0, y, (z_top + wheel_r) / 2), strut, n=6)
    p.cyl(wheel_r, 0.12, (0, y, wheel_r), mat('Tyre', '1d1e20'), axis='X', n=10)
    p.cyl(wheel_r * 0.5, 0.14, (0, y, wheel_r), hub, axis='X', n=8)


def player_plane():
    top = root('PlayerPlane')
    body = mat('PlaneYellow', 'f4b400')
    blue = mat('PlaneBlue', '1f5fbf')
    red = mat('PlaneRed', 'd8342b')
    dark = mat('PlaneDark', '2b2e33')
    glass = mat('Canopy', '9fd4f0')
    white = mat('PlaneWhite', 'f2f2f2')
    p = Part('PlayerPlaneBody')
    z = 1.55
    p.loft([(-3.15, 0, z, 0.44, 0.44), (-2.8, 0, z, 0.52, 0.52), (-1.6, 0, z + 0.03, 0.55, 0.6),
            (0.0, 0, z + 0.05, 0.45, 0.52), (2.0, 0, z + 0.15, 0.22, 0.3),
            (3.5, 0, z + 0.3, 0.07, 0.12)], body, n=8)
    p.loft([(-3.2, 0, z, 0.46, 0.46), (-2.85, 0, z, 0.54, 0.54)], blue, n=8)  # cowl ring
    for sx in (-1, 1):
        for i in range(3):
            p.box((0.06, 0.14, 0.05), (sx * 0.5, -2.45 + i * 0.22, z - 0.12), dark)  # exhausts
    # Blue flash along the fuselage and a white number disc on each side.
    p.loft([(-2.7, 0, z - 0.02, 0.535, 0.2), (0.0, 0, z + 0.02, 0.455, 0.16),
            (2.0, 0, z + 0.13, 0.235, 0.1)], blue, n=8, caps=(False, False))
    for sx in (-1, 1):
        p.cyl(0.26, 0.02, (sx * 0.43, 0.6, z + 0.1), white, axis='X', n=10)
        p.cyl(0.18, 0.024, (sx * 0.43, 0.6, z + 0.1), red, axis='X', n=10)
    # Bubble canopy.
    p.loft([(-1.35, 0, z + 0.45, 0.06, 0.04), (-1.0, 0, z + 0.55, 0.32, 0.32),
            (-0.35, 0, z + 0.6, 0.34, 0.36), (0.25, 0, z + 0.48, 0.22, 0.22),
            (0.6, 0, z + 0.42, 0.05, 0.05)], glass, n=8)
    # Low wings, blue tips, red stripes.
    for side in (1, -1):
        p.wing(2.1, 1.0, 4.6, 0.16, (side * 0.35, -1.2, z - 0.28), body, sweep=0.55, side=side,
               dihedral=0.35)
        p.wing(1.08, 0.95, 0.5, 0.17, (side * 4.45, -0.63, z + 0.04), blue, sweep=0.05,
               side=side, dihedral=0.03)
        p.wing(1.7, 1.6, 0.3, 0.17, (side * 2.2, -1.0, z - 0.12), red, sweep=0.03, side=side,
               dihedral=0.02)
        # Gun barrels in the leading edges.
        p.cyl(0.03, 0.45, (side * 2.1, -2.1, z - 0.12), dark, axis='Y', n=6)
    # Tail: stabilisers and fin.
    for side in (1, -1):
        p.wing(0.95, 0.5, 1.6, 0.08, (side * 0.1, 3.0, z + 0.3), body, sweep=0.3, side=side)
    p.wing(1.2, 0.55, 1.15, 0.08, (0, 2.85, z + 0.35), blue, sweep=0.55, vertical=True)
    p.box((0.1, 0.3, 0.25), (0, 3.5, z + 1.25), red)
    # Landing gear and tail wheel.
    for side in (1, -1):
        gear(p, side * 1.35, -0.7, z - 0.3, 0.3, dark, mat('Tyre', '1d1e20'), white)
    nose_gear(p, -2.55, z - 0.4, dark, white)
    p.finish(top)
    propeller('Propeller', (0, -3.35, z), red, dark, body).finish(top)
    empty('Muzzle1', (2.1, -2.35, z - 0.12), top)
    empty('Muzzle2', (-2.1, -2.35, z - 0.12), top)
    empty('Cockpit', (0, -0.35, z + 0.55), top)


def enemy_plane():
    top = root('EnemyPlane')
    body = mat('EnemyGrey', '454b3f')
    belly = mat('EnemyBelly', '8d9488')
    red = mat('EnemyRed', 'c8241f')
    dark = mat('PlaneDark', '24262a')
    glass = mat('Canopy', '6b8fa3')
    yellow = mat('EnemyYellow', 'e0b02a')
    p = Part('EnemyPlaneBody')
    z = 1.65
    # A long nose and a slim fuselage.
    p.loft([(-3.9, 0, z, 0.38, 0.42), (-3.4, 0, z, 0.5, 0.55), (-1.8, 0, z + 0.05, 0.52, 0.62),
            (0.2, 0, z + 0.1, 0.4, 0.5), (2.4, 0, z + 0.2, 0.18, 0.26),
            (3.7, 0, z + 0.3, 0.06, 0.1)], body, n=8)
    p.loft([(-3.95, 0, z, 0.4, 0.44), (-3.3, 0, z, 0.52, 0.57)], red, n=8)  # red nose
    p.loft([(-3.2, 0, z - 0.18, 0.4, 0.3), (0.0, 0, z - 0.1, 0.3, 0.3),
            (2.2, 0, z + 0.1, 0.14, 0.12)], belly, n=8)
    p.loft([(-1.6, 0, z + 0.5, 0.06, 0.04), (-1.25, 0, z + 0.62, 0.3, 0.28),
            (-0.3, 0, z + 0.6, 0.3, 0.28), (0.6, 0, z + 0.48, 0.1, 0.08)], glass, n=6)
    for sx in (-1, 1):
        for i in range(4):
            p.box((0.07, 0.16, 0.06), (sx * 0.5, -3.0 + i * 0.24, z + 0.15), dark)
    # Gull wings: up from the root, then flat out to the tips, with red stripes.
    for side in (1, -1):
        p.wing(2.0, 1.7, 1.4, 0.18, (side * 0.4, -1.0, z - 0.05), body, sweep=0.12, side=side,
               dihedral=0.5)
        p.wing(1.7, 0.8, 3.4, 0.16, (side * 1.78, -0.92, z + 0.45), body, sweep=0.7, side=side,
               dihedral=-0.1)
        p.wing(1.36, 1.2, 0.35, 0.17, (side * 3.3, -0.62, z + 0.41), red, sweep=0.12, side=side,
               dihedral=-0.01)
        p.cyl(0.035, 0.5, (side * 2.4, -1.95, z + 0.38), dark, axis='Y', n=6)
        # Under-wing bomb.
        p.cyl(0.13, 0.9, (side * 1.2, -0.9, z - 0.35), dark, axis='Y', n=8)
        p.cyl(0.13, 0.2, (side * 1.2, -1.45, z - 0.35), yellow, axis='Y', n=8, radius2=0.02,
              rot=(90, 0, 0))
    # Twin fins on the tailplane.
    p.wing(1.0, 1.0, 3.0, 0.08, (1.5, 3.1, z + 0.3), body, sweep=0.25, side=-1)
    for sx in (-1.5, 1.5):
        p.wing(1.0, 0.6, 1.0, 0.08, (sx, 3.1, z + 0.3), red, sweep=0.35, vertical=True)
        p.wing(0.8, 0.55, 0.55, 0.085, (sx, 3.2, z - 0.2), body, sweep=0.1, vertical=True)
    for side in (1, -1):
        gear(p, side * 1.45, -0.45, z - 0.3, 0.32, dark, mat('Tyre', '1d1e20'), belly)
    nose_gear(p, -3.0, z - 0.45, dark, belly)
    p.finish(top)
    propeller('Propeller', (0, -4.05, z), red, dark, yellow, blades=4, radius=1.15).finish(top)
    empty('Muzzle1', (2.4, -2.25, z + 0.38), top)
    empty('Muzzle2', (-2.4, -2.25, z + 0.38), top)


_PLANE_NODES = {'Propeller': 'spinner and blades, pivot on the shaft, turns about Z',
                'Muzzle1': 'left wing gun', 'Muzzle2': 'right wing gun',
                'Cockpit': 'the pilot\'s eye, for a cockpit camera'}

MODELS = [
    Model('plane_player', player_plane,
          'The player\'s aircraft: a yellow racer-fighter, 9.9 m span, blue flash and tips, '
          'red spinner, bubble canopy, gear down; pivot under the wheels.',
          parts={'propeller': 'Propeller'}, front='Propeller', nodes_about=_PLANE_NODES),
    Model('plane_enemy', enemy_plane,
          'The enemy aircraft: an olive-grey gull-winged fighter with a long red nose, twin '
          'red fins, bombs under the wings and a four-blade propeller.',
          parts={'propeller': 'Propeller'}, front='Propeller', nodes_about=_PLANE_NODES),
]
