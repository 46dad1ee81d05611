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
    Model('palm', palm, 'A palm tree about 8 m tall whose trunk bends a little towards -X, '
          'with eight fronds and coconuts (turn it as you like).'),
    Model('tree', tree, 'A round leafy tree about 5.4 m tall.'),
    Model('spin_sign', spin_sign,
          'A neon "NITRO" sign on a 4.4 m post; the board turns about the post (ObjectRotation '
          'on its own object, `y` set).',
          parts={'spinner': 'Spinner'},
          nodes_about={'Spinner': 'the turning board, pivot on the post axis'}),
]

# ---------------------------------------------------------------------------------------------
# Buildings (their fronts face the street: -Y here, +Z in the game)


def face(side, w, d, z0, z1, cx=0.0, cy=0.0):
    """Corners (bottom left, bottom right, top right, top left, as seen from outside) of one
    side of an upright box w wide (X) and d deep (Y) centred on (cx, cy)."""
    x0, x1, y0, y1 = cx - w / 2, cx + w / 2, cy - d / 2, cy + d / 2
    return {
        'front': ((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)),
        'back': ((x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)),
        'left': ((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)),
        'right': ((x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)),
    }[side]


def windows(p, corners, cols, rows, material, mu=0.08, mv=0.2, lift=0.03, skip=()):
    """A grid of window panes over a face: cols x rows cells, each with margins mu, mv."""
    for r in range(rows):
        for c in range(cols):
            if (c, r) in skip:
                continue
            u0, u1 = c / cols, (c + 1) / cols
            v0, v1 = r / rows, (r + 1) / rows
            du, dv = (u1 - u0) * mu, (v1 - v0) * mv
            p.panel(corners, material, (u0 + du, u1 - du), (v0 + dv, v1 - dv), lift)


def club():
    top = root('Club')
    wall = mat('ClubWall', '2c2238')
    trim = mat('ClubTrim', '17131f')
    pink = mat('NeonPink', 'ff3fb4')
    cyan = mat('NeonCyan', '3ff2ff')
    gold = mat('ClubGold', 'f2c230')
    door = mat('ClubDoor', '0d0b12')
    carpet = mat('Carpet', 'b0142b')
    glass = mat('ClubGlass', '3a2f5c')
    w, d, h = 14.0, 12.0, 9.0
    p = Part('ClubMesh')
    p.box((w, d, h), (0, 0, h / 2), wall)
    p.box((w + 0.3, d + 0.3, 0.5), (0, 0, h + 0.25), trim)
    p.box((w + 0.2, d + 0.2, 0.6), (0, 0, 0.3), trim)
    # Neon along the roof line on the front and sides.
    p.box((w + 0.34, 0.1, 0.14), (0, -d / 2 - 0.17, h + 0.1), pink)
    for sx in (-1, 1):
        p.box((0.1, d + 0.34, 0.14), (sx * (w / 2 + 0.17), 0, h + 0.1), cyan)
        # Vertical neon bars framing the front.
        p.box((0.14, 0.1, h - 1.0), (sx * (w / 2 - 0.4), -d / 2 - 0.06, h / 2 + 0.2),
              cyan if sx < 0 else pink)
    # Entrance: double door, canopy with lights, red carpet.
    p.box((3.2, 0.2, 2.8), (0, -d / 2 - 0.05, 1.4), door)
    p.box((0.1, 0.22, 2.8), (0, -d / 2 - 0.06, 1.4), gold)
    p.box((5.4, 2.2, 0.35), (0, -d / 2 - 1.1, 3.3), trim)
    p.box((5.5, 0.12, 0.14), (0, -d / 2 - 2.2, 3.3), pink)
    for i in range(9):
        p.box((0.16, 0.16, 0.06), (-2.4 + i * 0.6, -d / 2 - 2.05, 3.1), gold)
    for sx in (-2.55, 2.55):
        p.cyl(0.08, 3.1, (sx, -d / 2 - 2.05, 1.55), gold, n=6)
    p.box((3.0, 4.0, 0.03), (0, -d / 2 - 2.0, 0.015), carpet)
    # The sign above the canopy.
    p.box((8.0, 0.3, 2.4), (0, -d / 2 - 0.2, 5.4), trim)
    p.box((8.1, 0.34, 0.1), (0, -d / 2 - 0.2, 6.6), pink)
    p.box((8.1, 0.34, 0.1), (0, -d / 2 - 0.2, 4.2), pink)
    p.text('CLUB', 1.9, (0, -d / 2 - 0.38, 5.35), cyan, depth=0.1)
    # A few dark round windows upstairs, and side windows.
    for x in (-4.5, 4.5):
        p.cyl(0.7, 0.1, (x, -d / 2 - 0.02, 7.4), glass, axis='Y', n=10)
        p.cyl(0.8, 0.06, (x, -d / 2 - 0.01, 7.4), gold, axis='Y', n=10)
    for side in ('left', 'right', 'back'):
        windows(p, face(side, w, d, 4.5, 8.0), 4, 1, glass, mu=0.25, mv=0.25)
    # Rooftop: air conditioning and a spotlight.
    p.box((2.0, 1.6, 1.2), (-3.5, 2.0, h + 1.1), mat('RoofUnit', '8a8f99'))
    p.box((1.6, 1.6, 1.0), (3.8, 3.0, h + 1.0), mat('RoofUnit', '8a8f99'))
    p.cyl(0.4, 0.8, (5.5, -4.5, h + 0.9), gold, n=8, rot=(-30, 0, 0))
    p.finish(top)


def office():
    top = root('OfficeTower')
    concrete = mat('OfficeConcrete', 'c2c6cc')
    glass = mat('OfficeGlass', '4f7fa8')
    dark = mat('OfficeDark', '2b323b')
    lobby = mat('LobbyGlass', '87b7d6')
    w, d = 12.0, 12.0
    floors, fh, base = 10, 3.4, 5.0
    h = base + floors * fh
    p = Part('OfficeTowerMesh')
    p.box((w, d, h), (0, 0, h / 2), glass)
    # Lobby: a recessed glass ground floor behind columns, a canopy over the door.
    p.box((w + 0.1, d + 0.1, 0.6), (0, 0, base - 0.3), concrete)
    for side in ('front', 'back', 'left', 'right'):
        windows(p, face(side, w, d, 0.4, base - 0.6), 5, 1, lobby, mu=0.04, mv=0.02, lift=0.02)
    p.box((4.0, 2.0, 0.25), (0, -d / 2 - 1.0, 3.6), concrete)
    p.box((2.4, 0.1, 2.6), (0, -d / 2 - 0.04, 1.3), dark)
    # Concrete spandrels between the glass bands, and mullions up the faces.
    for i in range(floors + 1):
        z = base + i * fh
        p.box((w + 0.25, d + 0.25, 0.7), (0, 0, z - 0.1), concrete)
    for k in range(1, 4):
        t = -w / 2 + k * w / 4
        for (x, y, sx, sy) in ((t, -d / 2, 0.35, 0.3), (t, d / 2, 0.35, 0.3),
                               (w / 2, t, 0.3, 0.35), (-w / 2, t, 0.3, 0.35)):
            p.box((sx, sy, h - base), (x, y, base + (h - base) / 2), concrete)
    for (x, y) in ((-w / 2, -d / 2), (w / 2, -d / 2), (w / 2, d / 2), (-w / 2, d / 2)):
        p.box((0.6, 0.6, h), (x, y, h / 2), concrete)
    # Roof: parapet, plant room, mast.
    p.box((w + 0.4, d + 0.4, 0.9), (0, 0, h + 0.45), concrete)
    p.box((5.0, 4.0, 2.6), (1.0, 1.5, h + 1.3), dark)
    p.cyl(0.12, 7.0, (-3.5, -3.0, h + 3.5), dark, n=6)
    p.sphere(0.25, (-3.5, -3.0, h + 7.1), mat('BeaconRed', 'ff2b2b'), seg=6, rings=4)
    p.finish(top)


def warehouse():
    top = root('Warehouse')
    metal = mat('WarehouseWall', '5d7b82')
    rib = mat('WarehouseRib', '4b666c')
    roof = mat('WarehouseRoof', '9aa0a6')
    door = mat('RollDoor', 'c9ccd0')
    line = mat('RollDoorLine', '8b9096')
    stripe = mat('HazardYellow', 'f5c400')
    concrete = mat('Concrete', 'b9b5ab')
    sky = mat('Skylight', '9fd0e8')
    w, d, h = 24.0, 16.0, 8.0
    p = Part('WarehouseMesh')
    p.box((w, d, h), (0, 0, h / 2), metal)
    # Gable roof, ridge along X.
    p.prism([(-d / 2 - 0.4, h), (d / 2 + 0.4, h), (d / 2 + 0.4, h + 0.3), (0, h + 3.0),
             (-d / 2 - 0.4, h + 0.3)], w + 0.6, roof)
    p.prism([(-d / 2, h), (d / 2, h), (0, h + 2.7)], w - 0.01, metal)
    slope = math.degrees(math.atan2(2.7, d / 2))
    for x in (-7.0, 0.0, 7.0):
        p.box((2.0, 3.0, 0.1), (x, -d / 4, h + 1.5), sky, rot=(-slope, 0, 0))
    # Corrugated ribs on the long walls.
    for i in range(25):
        x = -w / 2 + 0.5 + i * (w - 1.0) / 24
        for y in (-d / 2 - 0.05, d / 2 + 0.05):
            p.box((0.16, 0.1, h), (x, y, h / 2), rib)
    # Two roll-up doors with a dock in front, hazard stripes on the dock edge.
    for x in (-6.0, 6.0):
        p.box((5.0, 0.3, 5.2), (x, -d / 2 - 0.15, 2.6 + 0.9), door)
        for k in range(8):
            p.box((5.02, 0.32, 0.06), (x, -d / 2 - 0.15, 1.4 + k * 0.62), line)
        p.box((5.6, 0.5, 0.5), (x, -d / 2 - 0.2, 6.35), rib)
    p.box((w - 2.0, 3.0, 0.9), (0, -d / 2 - 1.5, 0.45), concrete)
    p.box((w - 2.0, 0.1, 0.2), (0, -d / 2 - 3.0, 0.8), stripe)
    p.box((1.2, 0.2, 2.2), (0, -d / 2 - 0.1, 2.0), mat('SideDoor', '2f3a3d'))
    p.text('07', 2.4, (0, -d / 2 - 0.2, 6.4), mat('WarehouseSign', 'f2f2f2'), depth=0.05)
    for side in ('left', 'right'):
        windows(p, face(side, w, d, 5.0, 7.0), 5, 1, sky, mu=0.2, mv=0.15)
    p.finish(top)


def shops():
    top = root('ShopRow')
    brick = mat('Brick', '9c4a3a')
    cream = mat('ShopTrim', 'e8dcc0')
    glass = mat('ShopGlass', '8cc4e0')
    dark = mat('ShopDark', '2b2b30')
    frame = mat('WindowFrame', 'f0ece2')
    w, d, h = 18.0, 10.0, 8.0
    p = Part('ShopRowMesh')
    p.box((w, d, h), (0, 0, h / 2), brick)
    p.box((w + 0.4, d + 0.4, 0.6), (0, 0, h + 0.3), cream)           # cornice
    p.box((w + 0.1, d + 0.1, 0.3), (0, 0, 3.9), cream)                # floor band
    shopsigns = [('PIZZA', 'c62828', 'fff3e0'), ('BAR', '1e7d32', 'f1f8e9'),
                 ('24/7', '1f4fa8', 'e3f2fd')]
    for i, (label, awning, letters) in enumerate(shopsigns):
        cx = -w / 3 + i * w / 3
        aw = mat(f'Awning{i}', awning)
        aw2 = mat('AwningWhite', 'f4f4f4')
        # Shop window, door, sign board and a striped awning.
        p.box((4.0, 0.1, 2.4), (cx - 0.7, -d / 2 - 0.04, 1.6), glass)
        p.box((4.1, 0.14, 0.12), (cx - 0.7, -d / 2 - 0.06, 2.8), frame)
        p.box((1.1, 0.12, 2.5), (cx + 2.1, -d / 2 - 0.05, 1.25), dark)
        p.box((5.6, 0.3, 0.9), (cx, -d / 2 - 0.15, 3.35), aw)
        p.text(label, 0.62, (cx, -d / 2 - 0.32, 3.35), mat(f'SignText{i}', letters), depth=0.04)
        for k in range(7):
            x = cx - 2.4 + k * 0.8
            p.box((0.8, 1.3, 0.06), (x, -d / 2 - 0.65, 2.75), aw if k % 2 == 0 else aw2,
                  rot=(-25, 0, 0))
        # Upstairs: three framed windows over each shop.
        for k in range(3):
            x = cx - 1.8 + k * 1.8
            p.box((1.2, 0.12, 1.7), (x, -d / 2 - 0.03, 5.8), frame)
            p.box((1.0, 0.14, 1.5), (x, -d / 2 - 0.04, 5.8), glass)
            p.box((1.3, 0.3, 0.12), (x, -d / 2 - 0.12, 4.9), cream)
    for side in ('left', 'right', 'back'):
        windows(p, face(side, w, d, 4.4, 7.4), 3 if side != 'back' else 6, 1, glass, mu=0.3,
                mv=0.15)
    p.finish(top)


def apartment():
    top = root('Apartment')
    wall = mat('ApartmentWall', 'e6d3a8')
    trim = mat('ApartmentTrim', 'b98f5e')
    glass = mat('ApartmentGlass', '5b7f9a')
    rail = mat('BalconyRail', 'f4f1ea')
    dark = mat('ApartmentDark', '3b3a38')
    w, d = 12.0, 10.0
    floors, fh = 6, 3.0
    h = floors * fh + 0.6
    p = Part('ApartmentMesh')
    p.box((w, d, h), (0, 0, h / 2), wall)
    p.box((w + 0.3, d + 0.3, 0.5), (0, 0, h + 0.25), trim)
    p.box((w + 0.1, d + 0.1, 0.6), (0, 0, 0.3), trim)
    p.box((1.8, 0.2, 2.4), (0, -d / 2 - 0.05, 1.2), dark)
    p.box((2.6, 1.4, 0.2), (0, -d / 2 - 0.7, 2.7), trim)
    for f in range(1, floors):
        z = f * fh + 0.6
        for x in (-4.0, 0.0, 4.0):
            p.box((1.8, 0.1, 2.0), (x, -d / 2 - 0.03, z + 1.1), glass)
            # A balcony: slab and rail.
            p.box((2.4, 1.0, 0.15), (x, -d / 2 - 0.5, z + 0.05), trim)
            p.box((2.4, 0.06, 0.9), (x, -d / 2 - 0.98, z + 0.55), rail)
            for sx in (-1.17, 1.17):
                p.box((0.06, 1.0, 0.9), (x + sx, -d / 2 - 0.5, z + 0.55), rail)
    for side in ('left', 'right', 'back'):
        windows(p, face(side, w, d, fh + 0.6, h - 0.2), 3 if side != 'back' else 4, floors - 1,
                glass, mu=0.3, mv=0.25)
    # Water tank on legs on the roof.
    for (x, y) in ((2.5, 1.5), (3.7, 1.5), (2.5, 2.7), (3.7, 2.7)):
        p.box((0.15, 0.15, 1.2), (x, y, h + 1.1), dark)
    p.cyl(1.0, 1.6, (3.1, 2.1, h + 2.5), mat('Tank', '8c6b4a'), n=10)
    p.cyl(1.05, 0.4, (3.1, 2.1, h + 3.5), dark, n=10, radius2=0.2)
    p.finish(top)


def landmark_tower():
    top = root('LandmarkTower')
    concrete = mat('TowerConcrete', 'dfe2e6')
    band = mat('TowerBand', 'a9b0b8')
    glass = mat('TowerGlass', '27415c')
    gold = mat('TowerGold', 'e8b53a')
    red = mat('BeaconRed', 'ff2b2b')
    p = Part('LandmarkTowerMesh')
    # Plinth and a shaft that narrows towards the pod.
    p.cyl(9.0, 1.0, (0, 0, 0.5), band, n=12)
    p.cyl(7.0, 5.0, (0, 0, 3.5), concrete, n=12, radius2=4.0)
    p.cyl(3.6, 8.0, (0, 0, 8.0), glass, n=12, radius2=3.4)
    for k in range(3):
        a = 2 * math.pi * k / 3
        p.hexa([(math.cos(a) * 3.0 - 1.2 * math.sin(a), math.sin(a) * 3.0 + 1.2 * math.cos(a), 1),
                (math.cos(a) * 3.0 + 1.2 * math.sin(a), math.sin(a) * 3.0 - 1.2 * math.cos(a), 1),
                (math.cos(a) * 9.5 + 0.8 * math.sin(a), math.sin(a) * 9.5 - 0.8 * math.cos(a), 1),
                (math.cos(a) * 9.5 - 0.8 * math.sin(a), math.sin(a) * 9.5 + 0.8 * math.cos(a), 1),
                (math.cos(a) * 2.6 - 1.0 * math.sin(a), math.sin(a) * 2.6 + 1.0 * math.cos(a),
                 30),
                (math.cos(a) * 2.6 + 1.0 * math.sin(a), math.sin(a) * 2.6 - 1.0 * math.cos(a),
                 30),
                (math.cos(a) * 3.0 + 0.6 * math.sin(a), math.sin(a) * 3.0 - 0.6 * math.cos(a),
                 6),
                (math.cos(a) * 3.0 - 0.6 * math.sin(a), math.sin(a) * 3.0 + 0.6 * math.cos(a),
                 6)], concrete)
    p.cyl(2.6, 66.0, (0, 0, 45.0), concrete, n=10, radius2=1.7)
    for z in (20.0, 35.0, 50.0):
        p.cyl(2.8 - z * 0.012, 0.8, (0, 0, z), band, n=10)
    # The pod: gold ring, a glass observation band and a lid.
    p.cyl(5.0, 1.6, (0, 0, 77.0), concrete, n=14, radius2=7.0)
    p.cyl(7.0, 0.5, (0, 0, 78.05), gold, n=14)
    p.cyl(7.0, 3.2, (0, 0, 79.9), glass, n=14, radius2=6.6)
    p.cyl(6.7, 0.6, (0, 0, 81.8), concrete, n=14, radius2=5.5)
    p.cyl(3.0, 3.0, (0, 0, 83.6), glass, n=10, radius2=2.6)
    p.cyl(2.8, 0.5, (0, 0, 85.3), gold, n=10)
    # Spire with a red beacon.
    p.cyl(0.9, 18.0, (0, 0, 94.5), band, n=8, radius2=0.25)
    p.sphere(0.6, (0, 0, 104.0), red, seg=8, rings=5)
    p.finish(top)
    empty('Beacon', (0, 0, 104.0), top)
    empty('Deck', (0, 0, 78.3), top)


def dock_crane():
    top = root('DockCrane')
    red = mat('CraneRed', 'd0392b')
    white = mat('CraneWhite', 'eef0f2')
    dark = mat('CraneDark', '2f3338')
    glass = mat('CraneGlass', '8cc4e0')
    yellow = mat('HazardYellow', 'f5c400')
    p = Part('DockCraneMesh')
    # Portal: four legs on rails, cross beams (the boom runs out over the water ahead, -Y).
    lx, ly, lh = 8.0, 6.0, 26.0
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.box((1.0, 1.0, lh), (sx * lx, sy * ly, lh / 2), red)
            p.box((1.4, 2.4, 0.9), (sx * lx, sy * ly, 0.45), dark)       # bogies
        p.box((1.0, 2 * ly + 1.0, 1.2), (sx * lx, 0, lh - 0.6), red)
        p.box((0.6, 2 * ly, 0.6), (sx * lx, 0, 9.0), red)
        # Diagonal bracing on each side frame.
        brace = math.degrees(math.atan2(lh - 10.0, 2 * ly))
        p.box((0.4, math.hypot(2 * ly, lh - 10.0), 0.4), (sx * lx, 0, 9.0 + (lh - 10.0) / 2), red,
              rot=(brace, 0, 0))
    for sy in (-1, 1):
        p.box((2 * lx + 1.0, 1.0, 1.2), (0, sy * ly, lh - 0.6), red)
        p.box((2 * lx, 0.6, 0.6), (0, sy * ly, 9.0), red)
    # Boom: long girder out ahead and a short back-reach, with its machinery house.
    bz = lh + 2.0
    p.box((3.0, 58.0, 2.4), (0, -9.0, bz), white)
    p.box((3.2, 0.3, 2.6), (0, -38.0, bz), red)
    for i in range(12):
        y = -36.0 + i * 4.8
        p.box((3.1, 0.3, 2.5), (0, y, bz), red)
    p.box((6.0, 8.0, 4.0), (0, 14.0, bz + 3.2), white)
    p.box((6.1, 0.2, 0.6), (0, 10.0, bz + 3.2), red)
    # A-frame and the stays from its top to the boom ends.
    apex = (0, 4.0, bz + 16.0)
    for sx in (-1, 1):
        p.box((0.8, 0.8, 16.5), (sx * 1.2, 4.0, bz + 8.0), red, rot=(0, sx * -4, 0))
    for end_y in (-36.0, 17.0):
        ln = math.hypot(apex[1] - end_y, apex[2] - bz)
        ang = math.degrees(math.atan2(apex[1] - end_y, apex[2] - bz))
        p.box((0.25, 0.25, ln), (0, (apex[1] + end_y) / 2, (apex[2] + bz) / 2), dark,
              rot=(-ang, 0, 0))
    # Operator cab and trolley with the spreader hanging under it.
    p.box((2.6, 2.6, 2.2), (0, -4.0, bz - 2.4), white)
    p.box((2.62, 2.0, 1.2), (0, -4.2, bz - 2.2), glass)
    p.box((3.4, 3.0, 1.2), (0, -20.0, bz - 1.6), dark)
    for sx in (-0.8, 0.8):
        p.box((0.08, 0.08, 12.0), (sx, -20.0, bz - 8.0), dark)
    p.box((2.8, 12.0, 0.6), (0, -20.0, bz - 14.2), yellow)
    p.finish(top)
    empty('Spreader', (0, -20.0, bz - 14.5), top)


def container_model(colour, name):
    def build():
        top = root(name)
        body = mat('ContainerBody', colour)
        ribc = mat('ContainerRib', tuple(c * 0.82 for c in _rgb(colour)))
        dark = mat('ContainerDark', '2a2c30')
        L, W, H = 12.2, 2.44, 2.59
        p = Part(name + 'Mesh')
        p.box((W, L, H), (0, 0, H / 2), body)
        for i in range(24):
            y = -L / 2 + 0.4 + i * (L - 0.8) / 23
            for sx in (-1, 1):
                p.box((0.06, 0.18, H - 0.3), (sx * (W / 2 + 0.03), y, H / 2), ribc)
        for sy in (-1, 1):
            for sx in (-1, 1):
                p.box((0.16, 0.16, H), (sx * (W / 2 - 0.05), sy * (L / 2 - 0.05), H / 2), dark)
            p.box((W, 0.16, 0.16), (0, sy * (L / 2 - 0.05), H - 0.08), dark)
            p.box((W, 0.16, 0.16), (0, sy * (L / 2 - 0.05), 0.08), dark)
        # Doors at the back: four locking bars and a seam.
        for x in (-0.85, -0.35, 0.35, 0.85):
            p.box((0.05, 0.06, H - 0.4), (x, L / 2 + 0.03, H / 2), dark)
        p.box((0.04, 0.05, H - 0.3), (0, L / 2 + 0.02, H / 2), dark)
        p.finish(top)
    return build


def _rgb(hex_colour):
    h = hex_colour.lstrip('#')
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


BUILDINGS = [
    Model('building_club', club,
          'The night club, 14 m wide, 12 m deep and 9 m tall: dark walls, pink and cyan neon, '
          'a "CLUB" sign over a lit canopy and a red carpet that reach 4 m out in front '
          '(+Z).'),
    Model('building_office', office,
          'An office tower, 12 x 12 m and 39 m tall: blue glass bands between concrete floors, '
          'glass lobby, roof plant and a mast with a red light.'),
    Model('building_warehouse', warehouse,
          'A warehouse for the docks and the industrial zone, 24 x 16 m: ribbed blue-grey '
          'walls, gable roof with skylights, two roll-up doors on a loading dock, "07".'),
    Model('building_shops', shops,
          'A row of three shops, 18 x 10 m: brick upstairs, striped awnings and signs '
          '"PIZZA", "BAR" and "24/7".'),
    Model('building_apartment', apartment,
          'A six-storey block of flats, 12 x 10 m and 19 m tall, balconies on the front and a '
          'water tank on the roof.'),
    Model('landmark_tower', landmark_tower,
          'The city\'s landmark: a 105 m television tower on three fins with a glass '
          'observation pod at 78-86 m and a red beacon on the spire; seen from all over the '
          'city, where the last level ends.',
          nodes_about={'Beacon': 'the red light on the spire',
                       'Deck': 'the observation deck floor'}),
    Model('dock_crane', dock_crane,
          'A ship-to-shore container crane for the port, 28 m to the boom and 44 m to the '
          'A-frame; its legs stand 16 x 12 m apart on rails and the boom reaches 38 m ahead '
          '(+Z, over the water).',
          nodes_about={'Spreader': 'under the container spreader, for a hanging container'}),
    Model('container', container_model('e4e4e4', 'Container'),
          'A 40-foot shipping container, 12.2 m long (along Z), doors at the back; pale grey so '
          'a MeshRenderer colour tints it (any colour).'),
    Model('container_red', container_model('b8432c', 'ContainerRed'),
          'The same container in rust red.'),
    Model('container_blue', container_model('2f5f9e', 'ContainerBlue'),
          'The same container in blue.'),
]

MODELS = PROPS + BUILDINGS
