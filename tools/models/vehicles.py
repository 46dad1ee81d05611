"""The rider's motorbike, the gangster car, the civilian traffic and the wrecks."""

import math

from mathutils import Matrix

from lowpoly import Model, Part, empty, mat, root

# ---------------------------------------------------------------------------------------------
# Motorbike (the front is -Y here; the game's +Z)

BIKE = {
    'front_axle': (0, -0.72, 0.31),
    'rear_axle': (0, 0.70, 0.31),
    'wheel_r': 0.31,
    'head': (0, -0.50, 1.0),  # top of the steering head, where the bars turn
    'seat': (0, 0.2, 0.88),
}


def bike_colours(burnt=False):
    if burnt:
        return {
            'body': mat('Charred', '2a2622'), 'accent': mat('Rust', '6b3b22'),
            'dark': mat('CharredDark', '1a1816'), 'metal': mat('BurntMetal', '4a4540'),
            'tyre': mat('Charred', '2a2622'), 'rim': mat('BurntMetal', '4a4540'),
            'seat': mat('CharredDark', '1a1816'), 'chrome': mat('BurntMetal', '4a4540'),
            'glass': mat('CharredDark', '1a1816'), 'light': mat('CharredDark', '1a1816'),
            'tail': mat('CharredDark', '1a1816'),
        }
    return {
        'body': mat('BikeBody', '2c3e66'), 'accent': mat('BikeAccent', 'ffb21e'),
        'dark': mat('BikeDark', '26282c'), 'metal': mat('BikeMetal', '6b7079'),
        'tyre': mat('Tyre', '1d1e20'), 'rim': mat('BikeRim', 'c3c8cf'),
        'seat': mat('BikeSeat', '161616'), 'chrome': mat('Chrome', 'd5dae0'),
        'glass': mat('BikeScreen', '7fb6d6'), 'light': mat('Headlight', 'fff3c4'),
        'tail': mat('TailLight', 'ff2b2b'),
    }


def bike_wheel(name, centre, c, width, front):
    """A wheel with its pivot on the axle; it turns about X."""
    w = Part(name, pivot=centre)
    x, y, z = centre
    r = BIKE['wheel_r']
    w.torus(r - width * 0.42, width * 0.5, centre, c['tyre'], axis='X', n=16, m=6)
    w.cyl(r - width * 0.8, 0.03, centre, c['rim'], axis='X', n=12)
    w.cyl(0.055, width + 0.04, centre, c['accent'], axis='X', n=8)
    for k in range(5):
        a = 2 * math.pi * k / 5
        w.box((0.045, 0.035, r - width * 0.8), (x, y + math.sin(a) * (r - 0.16) / 2,
                                                z + math.cos(a) * (r - 0.16) / 2),
              c['dark'], rot=(-math.degrees(a), 0, 0))
    if front:
        w.cyl(0.15, 0.015, (x + 0.045, y, z), c['metal'], axis='X', n=10)
    else:
        w.cyl(0.1, 0.04, (x - 0.05, y, z), c['dark'], axis='X', n=10)  # sprocket
    return w


def build_bike(name='Motorbike', burnt=False):
    c = bike_colours(burnt)
    top = root(name)
    fx, fy, fz = BIKE['front_axle']
    rx, ry, rz = BIKE['rear_axle']
    hx, hy, hz = BIKE['head']
    f = Part(name + 'Frame')
    # Fork legs from the steering head down to the front axle.
    rake = math.degrees(math.atan2(fy - hy, hz - fz))
    fork_len = math.hypot(fy - hy, hz - fz)
    for sx in (-0.085, 0.085):
        f.cyl(0.028, fork_len * 0.62, (sx, fy + (hy - fy) * 0.32, fz + (hz - fz) * 0.32),
              c['chrome'], rot=(rake, 0, 0), n=8)
        f.cyl(0.036, fork_len * 0.42, (sx, fy + (hy - fy) * 0.72, fz + (hz - fz) * 0.72),
              c['dark'], rot=(rake, 0, 0), n=8)
    f.box((0.22, 0.07, 0.05), (0, hy + 0.06, hz - 0.24), c['dark'], rot=(rake, 0, 0))
    # Front mudguard hugging the top of the front tyre.
    f.box((0.13, 0.42, 0.03), (0, fy + 0.02, fz + 0.36), c['body'], rot=(-4, 0, 0))
    f.box((0.13, 0.14, 0.03), (0, fy - 0.24, fz + 0.3), c['body'], rot=(-35, 0, 0))
    # Engine and frame spars.
    f.box((0.3, 0.46, 0.34), (0, -0.06, 0.46), c['dark'], bevel=0.03)
    for i in range(4):
        f.box((0.34, 0.03, 0.2), (0, -0.23 + i * 0.06, 0.6), c['metal'], rot=(-20, 0, 0))
    f.box((0.2, 0.2, 0.12), (0, -0.1, 0.26), c['metal'], bevel=0.02)  # sump
    for sx in (-0.12, 0.12):
        f.hexa([(sx - 0.02, -0.5, 0.9), (sx + 0.02, -0.5, 0.9), (sx + 0.02, 0.3, 0.66),
                (sx - 0.02, 0.3, 0.66), (sx - 0.02, -0.5, 0.98), (sx + 0.02, -0.5, 0.98),
                (sx + 0.02, 0.3, 0.74), (sx - 0.02, 0.3, 0.74)], c['metal'])
    # Swingarm to the rear axle.
    for sx in (-0.11, 0.11):
        f.hexa([(sx - 0.025, 0.15, 0.38), (sx + 0.025, 0.15, 0.38), (sx + 0.025, ry, rz - 0.03),
                (sx - 0.025, ry, rz - 0.03), (sx - 0.025, 0.15, 0.48), (sx + 0.025, 0.15, 0.48),
                (sx + 0.025, ry, rz + 0.03), (sx - 0.025, ry, rz + 0.03)], c['metal'])
    f.cyl(0.03, 0.42, (0, 0.35, 0.62), c['accent'], rot=(35, 0, 0), n=8)  # rear shock spring
    # Fuel tank: a fat loaf between the knees.
    f.loft([(-0.46, 0, 0.9, 0.1, 0.06), (-0.4, 0, 0.93, 0.17, 0.1), (-0.2, 0, 0.95, 0.2, 0.12),
            (0.0, 0, 0.91, 0.18, 0.1), (0.06, 0, 0.86, 0.15, 0.06)], c['body'], n=8)
    f.box((0.07, 0.5, 0.02), (0, -0.2, 1.06), c['accent'], rot=(-2, 0, 0))
    f.box((0.02, 0.3, 0.07), (0.195, -0.2, 0.93), c['accent'])
    f.box((0.02, 0.3, 0.07), (-0.195, -0.2, 0.93), c['accent'])
    # Front cowl with the headlight and a small screen.
    f.hexa([(-0.17, hy - 0.2, 0.72), (0.17, hy - 0.2, 0.72), (0.2, hy + 0.12, 0.78),
            (-0.2, hy + 0.12, 0.78), (-0.1, hy - 0.16, 1.0), (0.1, hy - 0.16, 1.0),
            (0.16, hy + 0.08, 1.06), (-0.16, hy + 0.08, 1.06)], c['body'])
    f.box((0.16, 0.04, 0.1), (0, hy - 0.2, 0.86), c['light'], rot=(15, 0, 0))
    f.box((0.06, 0.03, 0.05), (0.12, hy - 0.17, 0.8), c['accent'], rot=(15, 0, 0))
    f.box((0.06, 0.03, 0.05), (-0.12, hy - 0.17, 0.8), c['accent'], rot=(15, 0, 0))
    f.hexa([(-0.12, hy - 0.15, 1.0), (0.12, hy - 0.15, 1.0), (0.12, hy - 0.12, 1.0),
            (-0.12, hy - 0.12, 1.0), (-0.1, hy + 0.02, 1.2), (0.1, hy + 0.02, 1.2),
            (0.1, hy + 0.05, 1.2), (-0.1, hy + 0.05, 1.2)], c['glass'])
    # Seat, side panels and the tail that rises to the tail light.
    f.box((0.26, 0.4, 0.08), (0, 0.22, 0.86), c['seat'], bevel=0.025, rot=(-5, 0, 0))
    f.hexa([(-0.15, 0.05, 0.64), (0.15, 0.05, 0.64), (0.1, 0.48, 0.76), (-0.1, 0.48, 0.76),
            (-0.17, 0.05, 0.84), (0.17, 0.05, 0.84), (0.12, 0.5, 0.9), (-0.12, 0.5, 0.9)],
           c['body'])
    f.hexa([(-0.12, 0.42, 0.78), (0.12, 0.42, 0.78), (0.05, 0.86, 0.9), (-0.05, 0.86, 0.9),
            (-0.12, 0.42, 0.92), (0.12, 0.42, 0.92), (0.05, 0.84, 1.0), (-0.05, 0.84, 1.0)],
           c['body'])
    f.box((0.1, 0.03, 0.05), (0, 0.86, 0.94), c['tail'], rot=(-15, 0, 0))
    f.box((0.03, 0.22, 0.05), (0.1, 0.6, 0.88), c['accent'], rot=(-14, 0, 0))
    f.box((0.03, 0.22, 0.05), (-0.1, 0.6, 0.88), c['accent'], rot=(-14, 0, 0))
    # Rear hugger and number plate hanger.
    f.box((0.16, 0.3, 0.025), (0, ry - 0.05, rz + 0.36), c['dark'], rot=(12, 0, 0))
    f.box((0.18, 0.02, 0.12), (0, 0.9, 0.76), c['rim'], rot=(-20, 0, 0))
    # Exhaust on the right (-X here, +X in the game), ending up high at the back.
    f.cyl(0.035, 0.5, (-0.13, 0.05, 0.28), c['chrome'], axis='Y', n=8, rot=(88, 0, 0))
    f.cyl(0.06, 0.4, (-0.16, 0.52, 0.52), c['chrome'], n=10, rot=(-68, 0, 0))
    f.cyl(0.045, 0.03, (-0.16, 0.71, 0.6), c['dark'], n=10, rot=(-68, 0, 0))
    # Foot pegs.
    for sx in (-0.2, 0.2):
        f.cyl(0.018, 0.09, (sx, 0.24, 0.38), c['metal'], axis='X', n=6)
    f.finish(top)

    # The bars turn about the steering head.
    bar = Part('Handlebar', pivot=BIKE['head'])
    bar.box((0.2, 0.1, 0.05), (0, hy + 0.02, hz), c['dark'])
    for s in (-1, 1):
        bar.cyl(0.018, 0.2, (s * 0.17, hy + 0.07, hz + 0.02), c['metal'], axis='X', n=6,
                rot=(0, 90, s * 12))
        bar.cyl(0.024, 0.11, (s * 0.3, hy + 0.1, hz + 0.03), c['seat'], axis='X', n=6,
                rot=(0, 90, s * 12))
        bar.box((0.03, 0.03, 0.12), (s * 0.22, hy + 0.02, hz + 0.1), c['dark'])
        bar.box((0.09, 0.02, 0.05), (s * 0.24, hy + 0.01, hz + 0.17), c['chrome'])
    bar.cyl(0.05, 0.03, (0, hy + 0.03, hz + 0.06), c['rim'], rot=(-30, 0, 0), n=8)
    bar.finish(top)

    bike_wheel('WheelFront', BIKE['front_axle'], c, 0.12, True).finish(top)
    bike_wheel('WheelRear', BIKE['rear_axle'], c, 0.17, False).finish(top)
    empty('Seat', BIKE['seat'], top)
    empty('Exhaust', (-0.16, 0.74, 0.61), top)
    empty('Headlight', (0, hy - 0.24, 0.86), top)
    return top


def motorbike():
    build_bike()


def wrecked_bike():
    """The burnt bike lying on its left side, front wheel twisted."""
    import bpy
    top = build_bike('WreckedBike', burnt=True)
    for child in list(top.children):
        if child.type == 'EMPTY':
            bpy.data.objects.remove(child, do_unlink=True)
    meshes = [c for c in top.children if c.type == 'MESH']
    bpy.context.view_layer.update()
    fx, fy, fz = BIKE['front_axle']
    twist = (Matrix.Translation((fx, fy, fz)) @ Matrix.Rotation(math.radians(12), 4, 'Z')
             @ Matrix.Translation((-fx, -fy, -fz)))
    lay = Matrix.Rotation(math.radians(80), 4, 'Y')
    for m in meshes:
        world = m.matrix_world.copy()
        if m.name in ('WheelFront', 'Handlebar'):
            world = twist @ world
        m.data.transform(lay @ world)
        m.parent = top
        m.matrix_world = Matrix.Identity(4)
    low = min(v.co.z for m in meshes for v in m.data.vertices)
    for m in meshes:
        m.data.transform(Matrix.Translation((0, 0, -low)))


RIDE = [
    Model('motorbike', motorbike,
          'The rider\'s street bike, 2.0 m long: navy bodywork with amber stripes, chrome '
          'exhaust on the right, 0.62 m wheels. The rider models sit on it at the same pivot.',
          parts={'wheel_front': 'WheelFront', 'wheel_rear': 'WheelRear',
                 'handlebar': 'Handlebar'},
          front='WheelFront',
          nodes_about={'WheelFront': 'front wheel, pivot on the axle, turns about X',
                       'WheelRear': 'rear wheel, pivot on the axle, turns about X',
                       'Handlebar': 'bars and clocks, pivot on the steering head, turn about Y',
                       'Seat': 'where the rider sits',
                       'Exhaust': 'end of the silencer, for smoke',
                       'Headlight': 'front of the headlight, for a light'}),
]

# ---------------------------------------------------------------------------------------------
# Cars (the front is -Y here)


def body_profile(length, bottom, outline, wheels, arch):
    """A side profile: `outline` runs over the top from the front bumper to the rear one as
    (y, z); the bottom edge at `bottom` goes back to the front with an arch over each wheel
    (y of the axle, z of the axle)."""
    pts = list(outline)
    pts.append((length / 2, bottom))
    for wy, wz in sorted(wheels, reverse=True):
        pts.append((wy + arch, bottom))
        for k in range(7):
            a = math.pi * k / 6
            pts.append((wy + arch * math.cos(a), wz + arch * 0.92 * math.sin(a)))
        pts.append((wy - arch, bottom))
    pts.append((-length / 2, bottom))
    # Drop points that repeat.
    out = []
    for p in pts:
        if not out or (abs(out[-1][0] - p[0]) > 1e-4 or abs(out[-1][1] - p[1]) > 1e-4):
            out.append(p)
    return out


def car_wheel(name, centre, radius, width, c, side):
    """A car wheel, pivot on the axle, turning about X; `side` is +1 on the left."""
    w = Part(name, pivot=centre)
    x, y, z = centre
    w.cyl(radius, width, centre, c['tyre'], axis='X', n=12)
    w.cyl(radius * 0.62, 0.02, (x + side * width / 2, y, z), c['rim'], axis='X', n=10)
    w.cyl(radius * 0.22, 0.03, (x + side * (width / 2 + 0.01), y, z), c['hub'], axis='X', n=6)
    return w


class CarSpec:
    def __init__(self, **kw):
        self.__dict__.update(kw)


def build_car(name, s, c, top=None, wheels=True):
    """Body, cabin with windows, lights and four wheels from the measures in `s`."""
    top = top or root(name)
    L, W = s.length, s.width
    axles = [(s.front_axle, s.wheel_r), (s.rear_axle, s.wheel_r)]
    body = Part(name + 'Body')
    profile = body_profile(L, s.bottom, s.outline, axles, s.wheel_r + 0.07)
    body.prism(profile, W, c['body'], bevel=s.bevel)
    # Black sills and wheel-arch liners give the body a base.
    body.box((W * 0.96, s.rear_axle - s.front_axle - 2 * s.wheel_r - 0.2, 0.12),
             (0, (s.front_axle + s.rear_axle) / 2, s.bottom + 0.06), c['trim'])
    # Cabin: bottom face on the belt line, top face the roof.
    yb0, yb1, zb = s.cabin_bottom
    yt0, yt1, zt = s.cabin_top
    wb, wt = s.cabin_w
    corners = [(-wb, yb0, zb), (wb, yb0, zb), (wb, yb1, zb), (-wb, yb1, zb),
               (-wt, yt0, zt), (wt, yt0, zt), (wt, yt1, zt), (-wt, yt1, zt)]
    body.hexa(corners, c['body'] if not s.glass_cabin else c['glass'])
    cc = corners
    glass = c['glass']
    body.panel((cc[0], cc[1], cc[5], cc[4]), glass, (0.06, 0.94), (0.06, 0.92))
    body.panel((cc[2], cc[3], cc[7], cc[6]), glass, (0.08, 0.92), (0.1, 0.9))
    for face, flip in (((cc[1], cc[2], cc[6], cc[5]), False),
                       ((cc[3], cc[0], cc[4], cc[7]), True)):
        for u in s.side_windows:
            # u runs from the front on the left side and from the back on the right.
            body.panel(face, glass, (1 - u[1], 1 - u[0]) if flip else u, (0.1, 0.88))
    # Lights, grille and bumpers on the ends.
    fz = s.lights_z
    front, rear = -L / 2, L / 2
    for sx in (-1, 1):
        body.box((0.32, 0.04, 0.12), (sx * (W / 2 - 0.24), front - 0.005, fz), c['light'])
        body.box((0.3, 0.04, 0.1), (sx * (W / 2 - 0.22), rear + 0.005, s.tail_z), c['tail'])
    body.box((W * 0.42, 0.04, 0.14), (0, front - 0.005, fz - 0.02), c['grille'])
    body.box((W * 1.01, 0.14, 0.14), (0, front - 0.02, s.bottom + 0.12), c['bumper'],
             bevel=0.03)
    body.box((W * 1.01, 0.14, 0.14), (0, rear + 0.02, s.bottom + 0.12), c['bumper'],
             bevel=0.03)
    body.box((0.34, 0.02, 0.1), (0, rear + 0.1, s.bottom + 0.28), c['plate'])
    for extra in s.extras:
        extra(body, s, c)
    body.finish(top)
    if wheels:
        tx = W / 2 - s.wheel_w / 2 - 0.03
        for label, y in (('F', s.front_axle), ('R', s.rear_axle)):
            for side, lr in ((1, 'L'), (-1, 'R')):
                # Left is +X here (-X in the game).
                car_wheel(f'Wheel{label}{lr}', (side * tx, y, s.wheel_r), s.wheel_r, s.wheel_w,
                          c, side).finish(top)
    return top


def car_colours(body, trim='1c1d20', glass='27323f', bumper='2a2b2e', light='fff2c2',
                rim='b9bfc7'):
    return {'body': mat('CarBody', body), 'trim': mat('CarTrim', trim),
            'glass': mat('CarGlass', glass), 'light': mat('CarLight', light),
            'tail': mat('CarTail', 'e8262a'), 'grille': mat('CarGrille', '202226'),
            'bumper': mat('CarBumper', bumper), 'plate': mat('CarPlate', 'f1f1ea'),
            'tyre': mat('Tyre', '1d1e20'), 'rim': mat('CarRim', rim),
            'hub': mat('CarHub', '4b4f55')}


SEDAN = CarSpec(
    length=4.7, width=1.9, bottom=0.22, wheel_r=0.36, wheel_w=0.26, front_axle=-1.42,
    rear_axle=1.42, bevel=0.06, lights_z=0.7, tail_z=0.8,
    outline=[(-2.35, 0.36), (-2.35, 0.72), (-2.2, 0.84), (-0.95, 0.92), (1.2, 0.94),
             (2.25, 0.92), (2.35, 0.8), (2.35, 0.36)],
    cabin_bottom=(-0.95, 1.2, 0.92), cabin_top=(-0.3, 0.75, 1.38), cabin_w=(0.86, 0.74),
    side_windows=[(0.08, 0.5), (0.54, 0.93)], glass_cabin=False, extras=[])


def gangster_gun(top, roof):
    """The roof gun with its gunner, turning together about the hatch (node "Gun")."""
    g = mat('GunBlack', '222428')
    steel = mat('GunSteel', '5a5f67')
    skin = mat('Skin', 'c99068')
    shirt = mat('GunnerShirt', '3a3d44')
    scarf = mat('GunnerScarf', 'c3262d')
    hat = mat('Hat', '1c1c20')
    x, y, z = roof
    seat = empty('GunnerSeat', roof, top)
    gun = Part('Gun', pivot=roof)
    gun.cyl(0.36, 0.06, (x, y, z + 0.03), g, n=12)          # ring mount
    gun.cyl(0.3, 0.065, (x, y, z + 0.035), steel, n=12)
    # The gunner, standing in the hatch from the waist up.
    gun.box((0.5, 0.3, 0.5), (x, y + 0.08, z + 0.3), shirt, taper=(0.95, 0.9), bevel=0.03)
    gun.box((0.52, 0.31, 0.1), (x, y + 0.08, z + 0.52), scarf)
    gun.sphere(0.15, (x, y + 0.06, z + 0.72), skin, seg=8, rings=6)
    gun.box((0.25, 0.07, 0.08), (x, y - 0.08, z + 0.67), scarf)    # bandana over the face
    gun.cyl(0.16, 0.09, (x, y + 0.06, z + 0.84), hat, n=10)
    gun.cyl(0.23, 0.015, (x, y + 0.06, z + 0.8), hat, n=12)
    for sx in (-1, 1):
        gun.box((0.1, 0.34, 0.1), (x + sx * 0.2, y - 0.1, z + 0.42), shirt, rot=(-20, 0, 0))
        gun.sphere(0.05, (x + sx * 0.12, y - 0.3, z + 0.36), skin, seg=6, rings=4)
    # The machine gun on its post, with an armour shield and an ammunition box.
    gun.box((0.06, 0.06, 0.3), (x, y - 0.38, z + 0.15), steel)
    gun.box((0.12, 0.5, 0.13), (x, y - 0.52, z + 0.34), g, bevel=0.02)
    gun.cyl(0.028, 0.55, (x, y - 1.0, z + 0.35), g, axis='Y', n=8)
    gun.cyl(0.045, 0.1, (x, y - 1.25, z + 0.35), steel, axis='Y', n=8)
    gun.box((0.16, 0.2, 0.12), (x + 0.13, y - 0.48, z + 0.3), mat('AmmoBox', '4f5a3a'))
    gun.box((0.7, 0.05, 0.36), (x, y - 0.68, z + 0.42), steel, rot=(-8, 0, 0))
    gun.box((0.04, 0.14, 0.04), (x, y - 0.3, z + 0.36), g)
    gunobj = gun.finish(seat)
    empty('Muzzle', (x, y - 1.31, z + 0.35), gunobj)


def gangster_car():
    c = car_colours('26232b', bumper='c9ced6', rim='c9ced6', glass='15181e')
    c['stripe'] = mat('CarStripe', 'c9a227')

    def stripes(body, s, c):
        # Gold pin stripes along the shoulders and a bonnet scoop.
        for sx in (-1, 1):
            body.box((0.02, 4.3, 0.04), (sx * 0.955, 0.0, 0.8), c['stripe'])
        body.box((0.5, 0.9, 0.1), (0, -1.55, 0.88), c['body'], taper=(0.8, 0.8))
        body.box((0.4, 0.04, 0.06), (0, -2.0, 0.9), c['grille'])
        body.box((1.6, 0.18, 0.05), (0, 2.22, 1.0), c['body'])          # boot spoiler
        for sx in (-0.6, 0.6):
            body.box((0.05, 0.1, 0.1), (sx, 2.22, 0.95), c['trim'])
        # Exhausts and the sunroof hatch rim.
        for sx in (-0.5, 0.5):
            body.cyl(0.05, 0.2, (sx, 2.4, 0.3), c['bumper'], axis='Y', n=8)
        body.cyl(0.34, 0.02, (0, 0.2, 1.385), c['trim'], n=12)
    s = CarSpec(**dict(SEDAN.__dict__))
    s.extras = [stripes]
    s.outline = [(-2.35, 0.36), (-2.35, 0.7), (-2.22, 0.82), (-0.95, 0.9), (1.2, 0.92),
                 (2.3, 0.9), (2.35, 0.76), (2.35, 0.36)]
    top = build_car('GangsterCar', s, c)
    gangster_gun(top, (0, 0.2, 1.38))
    empty('Smoke', (0, -1.7, 0.95), top)


def taxi():
    c = car_colours('f4c20d')
    c['check'] = mat('Checker', '1b1b1b')
    c['white'] = mat('CheckerWhite', 'f2f2f2')
    c['sign'] = mat('TaxiSign', 'fff6d0')

    def marks(body, s, c):
        for sx in (-1, 1):
            for i in range(16):
                y = -1.6 + i * 0.2
                for row in range(2):
                    body.box((0.02, 0.2, 0.07), (sx * 0.955, y + 0.1, 0.66 + row * 0.07),
                             c['check'] if (i + row) % 2 == 0 else c['white'])
        body.box((0.6, 0.26, 0.16), (0, 0.22, 1.46), c['sign'], taper=(0.9, 0.8), bevel=0.02)
        body.text('TAXI', 0.13, (0, 0.22 - 0.135, 1.46), c['check'], rot=(90, 0, 0))
        body.text('TAXI', 0.13, (0, 0.22 + 0.135, 1.46), c['check'], rot=(90, 0, 180))
    s = CarSpec(**dict(SEDAN.__dict__))
    s.length = 4.6
    s.outline = [(-2.3, 0.36), (-2.3, 0.72), (-2.15, 0.84), (-0.95, 0.92), (1.2, 0.94),
                 (2.2, 0.92), (2.3, 0.8), (2.3, 0.36)]
    s.front_axle, s.rear_axle = -1.38, 1.38
    s.extras = [marks]
    build_car('Taxi', s, c)


def hatchback():
    c = car_colours('2aa198', bumper='3a3d42')
    s = CarSpec(
        length=3.8, width=1.72, bottom=0.2, wheel_r=0.32, wheel_w=0.22, front_axle=-1.2,
        rear_axle=1.15, bevel=0.08, lights_z=0.7, tail_z=0.95,
        outline=[(-1.9, 0.34), (-1.9, 0.7), (-1.75, 0.8), (-0.85, 0.9), (1.82, 0.92),
                 (1.9, 0.86), (1.9, 0.34)],
        cabin_bottom=(-0.85, 1.85, 0.9), cabin_top=(-0.15, 1.75, 1.45), cabin_w=(0.8, 0.7),
        side_windows=[(0.06, 0.46), (0.5, 0.78)], glass_cabin=False,
        extras=[lambda b, s, c: b.box((1.2, 0.3, 0.04), (0, 1.7, 1.47), c['body'])])
    build_car('Hatchback', s, c)


def van():
    c = car_colours('ecedee', bumper='3a3d42')
    c['stripe'] = mat('VanStripe', '2a6fdb')
    c['text'] = mat('VanText', '1f4fa8')

    def livery(body, s, c):
        for sx, rot in ((1, (90, 0, 90)), (-1, (90, 0, -90))):
            body.box((0.02, 3.2, 0.22), (sx * 0.985, 0.75, 0.78), c['stripe'])
            body.text('EXPRESS', 0.42, (sx * 0.995, 0.75, 1.35), c['text'], rot=rot)
        for sx in (-0.45, 0.45):
            body.box((0.7, 0.04, 0.5), (sx, 2.47, 1.75), c['glass'])   # rear door windows
        body.box((0.025, 0.04, 1.6), (0, 2.47, 1.2), c['trim'])         # door seam
        for sx in (-0.08, 0.08):
            body.box((0.04, 0.05, 0.14), (sx, 2.48, 1.25), c['bumper'])  # handles
    s = CarSpec(
        length=4.9, width=1.96, bottom=0.26, wheel_r=0.38, wheel_w=0.26, front_axle=-1.55,
        rear_axle=1.5, bevel=0.05, lights_z=0.78, tail_z=0.85,
        outline=[(-2.45, 0.4), (-2.45, 0.85), (-2.3, 1.0), (-1.6, 1.12), (2.45, 1.12),
                 (2.45, 0.4)],
        cabin_bottom=(-1.6, 2.45, 1.12), cabin_top=(-1.05, 2.45, 2.25), cabin_w=(0.97, 0.93),
        side_windows=[(0.03, 0.22)], glass_cabin=False, extras=[livery])
    build_car('Van', s, c)


def wrecked_car():
    c = {'body': mat('Charred', '2e2925'), 'trim': mat('CharredDark', '1a1816'),
         'glass': mat('CharredDark', '1a1816'), 'light': mat('CharredDark', '1a1816'),
         'tail': mat('CharredDark', '1a1816'), 'grille': mat('CharredDark', '1a1816'),
         'bumper': mat('Rust', '6e3a1f'), 'plate': mat('Ash', '8a847c'),
         'tyre': mat('CharredDark', '1a1816'), 'rim': mat('Rust', '6e3a1f'),
         'hub': mat('Ash', '8a847c')}

    def damage(body, s, c):
        # Rust and ash patches, a crumpled bonnet and a door hanging open.
        for (x, y, z, w, l) in ((0.9, -0.6, 0.6, 0.02, 0.7), (-0.9, 0.8, 0.55, 0.02, 0.9),
                                (0.3, -1.7, 0.86, 0.6, 0.5), (-0.4, 1.8, 0.94, 0.5, 0.4)):
            body.box((max(w, 0.02), l, 0.02 if w > 0.1 else 0.3), (x, y, z), c['bumper'])
        body.box((1.7, 0.9, 0.08), (0, -1.75, 0.93), c['body'], rot=(14, 4, 0))
        body.box((0.06, 1.0, 0.55), (1.2, -0.2, 0.62), c['body'], rot=(0, 0, 30))
        body.box((0.9, 1.1, 0.04), (0, 0.25, 1.2), c['plate'])  # ash on the caved-in roof
    s = CarSpec(**dict(SEDAN.__dict__))
    s.cabin_top = (-0.2, 0.7, 1.2)
    s.cabin_w = (0.86, 0.7)
    s.glass_cabin = False
    s.extras = [damage]
    s.bottom = 0.16
    top = build_car('WreckedCar', s, c, wheels=False)
    # Three flat wheels left and a bare hub: the car sits low and tilted.
    tx = s.width / 2 - s.wheel_w / 2 - 0.03
    for side, y, r in ((1, s.front_axle, 0.3), (-1, s.front_axle, 0.3), (1, s.rear_axle, 0.3)):
        car_wheel(f'Wheel{y}{side}', (side * tx, y, r), r, s.wheel_w, c, side).finish(top)
    hub = Part('BareHub')
    hub.cyl(0.2, 0.1, (-tx, s.rear_axle, 0.2), c['rim'], axis='X', n=8)
    hub.finish(top)
    # Soot streaks up from the wheel arches and the windows.
    soot = Part('Soot')
    for sx in (-0.97, 0.97):
        for y in (-1.1, 0.3, 1.7):
            soot.box((0.02, 0.5, 0.35), (sx, y, 0.62), c['trim'], rot=(0, 0, 0))
    soot.finish(top)


CARS = [
    Model('gangster_car', gangster_car,
          'The gangster muscle car, 4.7 m: near-black with chrome bumpers, gold pin stripes, '
          'tinted glass; a gunner in a red bandana stands in the roof hatch behind a shielded '
          'machine gun. The gunner and gun turn together.',
          parts={'gun': 'Gun', 'wheel': ['WheelFL', 'WheelFR', 'WheelRL', 'WheelRR']},
          front='Muzzle',
          nodes_about={'GunnerSeat': 'the roof hatch: put the gunner (ShootingAI) here',
                       'Gun': 'gunner and machine gun, pivot in the hatch, turns about Y; '
                              'forward is the barrel (ShootingAI `Gun`)',
                       'Muzzle': 'end of the barrel, child of Gun (ShootingAI `bulletSpawn`)',
                       'WheelFL': 'wheels (FL, FR, RL, RR; L is the car\'s left, -X), pivot '
                                  'on the axle, turn about X',
                       'Smoke': 'on the bonnet, for engine smoke when damaged'}),
    Model('taxi', taxi,
          'A yellow taxi, 4.6 m, checker band and a lit TAXI sign.',
          parts={'wheel': ['WheelFL', 'WheelFR', 'WheelRL', 'WheelRR']}, front='WheelFL',
          nodes_about={'WheelFL': 'wheels FL, FR, RL, RR as on the gangster car'}),
    Model('hatchback', hatchback,
          'A small teal hatchback, 3.8 m.',
          parts={'wheel': ['WheelFL', 'WheelFR', 'WheelRL', 'WheelRR']}, front='WheelFL',
          nodes_about={'WheelFL': 'wheels FL, FR, RL, RR as on the gangster car'}),
    Model('van', van,
          'A white delivery van, 4.9 m and 2.25 m tall, blue stripe and "EXPRESS" on the '
          'sides.',
          parts={'wheel': ['WheelFL', 'WheelFR', 'WheelRL', 'WheelRR']}, front='WheelFL',
          nodes_about={'WheelFL': 'wheels FL, FR, RL, RR as on the gangster car'}),
]

WRECKS = [
    Model('wrecked_car', wrecked_car,
          'A burnt-out sedan: charred and rusty, roof caved in, bonnet crumpled, sitting low '
          'on three flat tyres and a bare hub (CarsWaypoint / CarDestruction wreck).'),
    Model('wrecked_bike', wrecked_bike,
          'The burnt bike lying on its side, for the player\'s wreck.'),
]
