"""The city kit: buildings for each district, street furniture, port pieces, decorations."""

import math

from lowpoly import Model, Part, empty, mat, root

# ---------------------------------------------------------------------------------------------
# Street props


def crate():
    top = root('Crate')
    wood = mat('Wood', 'c08a4e')
    dark = mat('WoodDark', '7d5430')
    p = Part('CrateMesh')
    s = 1.0
    p.box((0.94, 0.94, 0.94), (0, 0, 0.5), wood)
    t = 0.1
    h = s / 2 - t / 2
    for x in (-h, h):
        for y in (-h, h):
            p.box((t, t, s), (x, y, 0.5), dark)
    for z in (t / 2, s - t / 2):
        for x in (-h, h):
            p.box((t, s - 2 * t, t), (x, 0, z), dark)
        for y in (-h, h):
            p.box((s - 2 * t, t, t), (0, y, z), dark)
    diag = math.degrees(math.atan2(s - 2 * t, s - 2 * t))
    for y in (-0.485, 0.485):
        p.box((1.05, 0.04, 0.09), (0, y, 0.5), dark, rot=(0, diag, 0))
    for x in (-0.485, 0.485):
        p.box((0.04, 1.05, 0.09), (x, 0, 0.5), dark, rot=(diag, 0, 0))
    p.finish(top)


def traffic_cone():
    top = root('TrafficCone')
    orange = mat('ConeOrange', 'ff6a13')
    white = mat('ConeWhite', 'f2f2f2')
    base = mat('ConeBase', '2b2b2b')
    p = Part('TrafficConeMesh')
    p.box((0.42, 0.42, 0.05), (0, 0, 0.025), base, bevel=0.03)
    p.cyl(0.17, 0.66, (0, 0, 0.38), orange, n=10, radius2=0.035)
    p.cyl(0.139, 0.09, (0, 0, 0.3), white, n=10, radius2=0.118)
    p.cyl(0.094, 0.07, (0, 0, 0.49), white, n=10, radius2=0.078)
    p.finish(top)


def street_lamp():
    top = root('StreetLamp')
    metal = mat('LampPole', '3a4048')
    glow = mat('LampGlow', 'fff2b0')
    p = Part('StreetLampMesh')
    p.box((0.36, 0.36, 0.5), (0, 0, 0.25), metal, taper=(0.6, 0.6))
    p.cyl(0.075, 5.6, (0, 0, 3.0), metal, n=8, radius2=0.055)
    # The arm leans out over the road ahead of the pole (+Z in the game).
    p.box((0.08, 1.5, 0.08), (0, -0.7, 5.85), metal, rot=(-12, 0, 0))
    p.box((0.34, 0.7, 0.16), (0, -1.5, 5.95), metal, taper=(0.8, 0.85))
    p.box((0.26, 0.56, 0.04), (0, -1.5, 5.86), glow)
    p.finish(top)
    empty('Light', (0, -1.5, 5.8), top)


def barrier():
    top = root('Barrier')
    red = mat('BarrierRed', 'd4261f')
    white = mat('BarrierWhite', 'f4f4f4')
    leg = mat('BarrierLeg', '555a60')
    lamp = mat('BarrierLamp', 'ffb400')
    p = Part('BarrierMesh')
    w = 2.2
    for x in (-0.95, 0.95):
        for s in (-1, 1):
            p.box((0.07, 0.07, 1.1), (x, s * 0.17, 0.52), leg, rot=(s * 17, 0, 0))
        p.box((0.07, 0.46, 0.06), (x, 0, 0.3), leg)
    n = 8
    for row, z in enumerate((0.72, 0.98)):
        for i in range(n):
            x0 = -w / 2 + (i + 0.5) * w / n
            p.box((w / n, 0.05, 0.2), (x0, -0.03, z), red if (i + row) % 2 == 0 else white)
    for x in (-0.95, 0.95):
        p.cyl(0.07, 0.12, (x, -0.03, 1.16), lamp, n=8)
    p.finish(top)


def roadblock():
    top = root('Roadblock')
    concrete = mat('Concrete', 'b9b5ab')
    yellow = mat('HazardYellow', 'f5c400')
    black = mat('HazardBlack', '222222')
    p = Part('RoadblockMesh')
    # A jersey barrier seen from its end (y, z): wide foot, slanted faces, narrow top; its
    # length runs across X and its face looks ahead (-Y here, +Z in the game).
    profile = [(-0.32, 0.0), (0.32, 0.0), (0.32, 0.08), (0.2, 0.28), (0.1, 0.82), (-0.1, 0.82),
               (-0.2, 0.28), (-0.32, 0.08)]
    p.prism(profile, 2.4, concrete)
    tilt = -math.degrees(math.atan2(0.1, 0.54))
    p.box((2.3, 0.02, 0.32), (0, -0.158, 0.55), yellow, rot=(tilt, 0, 0))
    for i in range(8):
        x = -1.02 + i * 0.29
        p.box((0.12, 0.02, 0.28), (x, -0.165, 0.55), black, rot=(tilt, 35, 0))
    p.finish(top)


def palm():
    top = root('Palm')
    bark = mat('PalmBark', '8a6a45')
    ring = mat('PalmRing', '6e5234')
    leaf = mat('PalmLeaf', '3f9e3a')
    leaf2 = mat('PalmLeafDark', '2f7d2e')
    nut = mat('Coconut', '5a3b1e')
    p = Part('PalmMesh')
    # A trunk that bends gently to one side, in segments that narrow upwards.
    pts = []
    x = 0.0
    z = 0.0
    for i in range(8):
        pts.append((x, z))
        z += 0.95
        x += 0.05 + 0.025 * i
    pts.append((x, z))
    for i in range(8):
        (x0, z0), (x1, z1) = pts[i], pts[i + 1]
        r0 = 0.22 - 0.014 * i
        ang = math.degrees(math.atan2(x1 - x0, z1 - z0))
        mid = ((x0 + x1) / 2, 0, (z0 + z1) / 2)
        length = math.hypot(x1 - x0, z1 - z0)
        p.cyl(r0, length, mid, bark, n=7, radius2=r0 * 0.86, rot=(0, ang, 0))
        p.cyl(r0 * 1.06, 0.08, (x0, 0, z0 + 0.04), ring, n=7, rot=(0, ang, 0))
    cx, cz = pts[-1]
    for k in range(3):
        a = 2 * math.pi * k / 3
        p.sphere(0.13, (cx + 0.16 * math.cos(a), 0.16 * math.sin(a), cz - 0.12), nut, seg=6,
                 rings=4)
    # Fronds: long flat leaves that rise and then droop, in two colours.
    for k in range(8):
        a = 2 * math.pi * k / 8 + 0.2
        d = (math.cos(a), math.sin(a))
        side = (-d[1], d[0])
        segs = [(0.0, 0.1, 0.12), (0.9, 0.35, 0.42), (1.8, 0.2, 0.38), (2.6, -0.45, 0.05)]
        if k % 2:
            segs = [(0.0, 0.1, 0.12), (0.8, 0.45, 0.36), (1.6, 0.25, 0.32), (2.3, -0.3, 0.04)]
        for (r0, h0, w0), (r1, h1, w1) in zip(segs, segs[1:]):
            c0 = (cx + d[0] * r0, d[1] * r0, cz + h0)
            c1 = (cx + d[0] * r1, d[1] * r1, cz + h1)
            t = 0.02
            corners = [(c0[0] - side[0] * w0, c0[1] - side[1] * w0, c0[2] - t),
                       (c1[0] - side[0] * w1, c1[1] - side[1] * w1, c1[2] - t),
                       (c1[0] + side[0] * w1, c1[1] + side[1] * w1, c1[2] - t),
                       (c0[0] + side[0] * w0, c0[1] + side[1] * w0, c0[2] - t)]
            corners += [(c[0], c[1], c[2] + 2 * t + (0.06 if i in (0, 3) else 0.0))
                        for i, c in enumerate(corners)]
            p.hexa(corners, leaf if k % 2 == 0 else leaf2)
    p.finish(top)


def tree():
    top = root('Tree')
    bark = mat('TreeBark', '76553a')
    leaf = mat('TreeLeaf', '4c9a3b')
    leaf2 = mat('TreeLeafLight', '6cb84a')
    p = Part('TreeMesh')
    p.cyl(0.2, 2.4, (0, 0, 1.2), bark, n=7, radius2=0.14)
    p.box((0.09, 0.09, 1.0), (0.3, 0, 2.2), bark, rot=(0, 40, 0))
    p.ico(1.45, (0, 0, 3.5), leaf, scale=(1, 1, 0.9))
    p.ico(1.0, (0.85, 0.35, 3.05), leaf2, scale=(1, 1, 0.85))
    p.ico(0.95, (-0.7, -0.5, 3.2), leaf2, scale=(1, 1, 0.85))
    p.ico(0.8, (0.1, 0.2, 4.6), leaf2)
    p.finish(top)


def spin_sign():
    top = root('SpinSign')
    metal = mat('SignPole', '3a3f47')
    board = mat('SignBoard', '1d1a33')
    neon = mat('NeonPink', 'ff3fb4')
    neon2 = mat('NeonCyan', '3ff2ff')
    p = Part('SignPostMesh')
    p.box((0.5, 0.5, 0.3), (0, 0, 0.15), metal)
    p.cyl(0.12, 4.0, (0, 0, 2.2), metal, n=8)
    p.cyl(0.25, 0.2, (0, 0, 4.25), metal, n=10)
    p.finish(top)
    s = Part('Spinner', pivot=(0, 0, 4.35))
    s.cyl(0.1, 0.3, (0, 0, 4.5), metal, n=8)
    s.box((3.4, 0.3, 1.4), (0, 0, 5.35), board, bevel=0.06)
    # A neon rim on both faces and the lettering on both faces, so it reads as it turns.
    for y, rot in ((-0.16, (90, 0, 0)), (0.16, (90, 0, 180))):
        s.box((3.3, 0.04, 0.08), (0, y, 6.0), neon)
        s.box((3.3, 0.04, 0.08), (0, y, 4.7), neon)
        s.box((0.08, 0.04, 1.38), (-1.65, y, 5.35), neon)
        s.box((0.08, 0.04, 1.38), (1.65, y, 5.35), neon)
        s.text('NITRO', 0.9, (0, y * 1.1, 5.33), neon2, rot=rot, depth=0.04)
    s.finish(top)


PROPS = [
    Model('crate', crate, 'A 1 m wooden crate with a dark frame and braces.'),
    Model('traffic_cone', traffic_cone, 'An orange traffic cone with two white bands.'),
    Model('street_lamp', street_lamp,
          'A street lamp 6 m tall whose arm reaches 1.5 m ahead (+Z): turn it to face the road.',
          nodes_about={'Light': 'under the lamp head, for a light or a glow'}),
    Model('barrier', barrier,
          'A striped police barrier 2.2 m wide (across X) with two amber lamps: a road obstacle.'),
    Model('roadblock', roadblock,
          'A concrete jersey barrier 2.4 m long across X with hazard chevrons facing +Z.'),
    Model('palm', palm, 'A palm tree about 8.5 m tall leaning a little to its right (+X... the '
          'crown leans over -X in the game: turn it as you like).'),
    Model('tree', tree, 'A round leafy tree about 5.4 m tall.'),
    Model('spin_sign', spin_sign,
          'A neon "NITRO" sign on a 4.4 m post; the board turns about the post (ObjectRotation '
          'on its own object, `y` set).',
          parts={'spinner': 'Spinner'},
          nodes_about={'Spinner': 'the turning board, pivot on the post axis'}),
]

MODELS = PROPS
