"""People: the gunmen on foot (skinned, with their clips) and the four riders on the bike."""

import math
import os

import bpy
from mathutils import Euler, Matrix, Vector

import guns
import vehicles
from humanoid import Body, attach, pose_action
from lowpoly import Model, Part, empty, mat, root, tex_mat

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def mirror_joints(joints):
    """Adds the .R joints as mirror images (across X) of the .L ones."""
    out = dict(joints)
    for k, v in joints.items():
        if k.endswith('.L'):
            out[k[:-2] + '.R'] = (-v[0], v[1], v[2])
    return out


# ---------------------------------------------------------------------------------------------
# Gunmen


STANDING = mirror_joints({
    'pelvis': (0, 0, 0.90), 'waist': (0, 0, 1.06), 'chest': (0, 0, 1.30), 'neck': (0, 0, 1.48),
    'head': (0, 0, 1.55), 'crown': (0, 0, 1.82),
    'shoulder.L': (0.2, 0, 1.43), 'elbow.L': (0.25, 0.01, 1.16), 'wrist.L': (0.28, -0.01, 0.93),
    'knuckle.L': (0.29, -0.02, 0.84),
    'hip.L': (0.1, 0, 0.9), 'knee.L': (0.11, -0.01, 0.5), 'ankle.L': (0.11, 0.02, 0.09),
    'toe.L': (0.11, -0.15, 0.04),
})


def gunman_body(name, look):
    """The figure of a gangster on foot; `look` holds the colours of his clothes."""
    skin = mat('Skin', look['skin'])
    jacket = mat('Jacket', look['jacket'])
    shirt = mat('Shirt', look['shirt'])
    tie = mat('Tie', look['tie'])
    legs = mat('Trousers', look['trousers'])
    shoes = mat('Shoes', '1c1c1e')
    hat = mat('Hat', look['hat'])
    band = mat('HatBand', look['band'])
    glasses = mat('Glasses', '101014')

    b = Body(name, STANDING)
    b.segment('Hips', legs, -0.25, 1.0, 0.34, 0.22, 0.35, 0.23)
    b.segment('Spine', jacket, 0.0, 1.0, 0.35, 0.23, 0.42, 0.26)
    b.segment('Chest', jacket, 0.0, 1.0, 0.43, 0.26, 0.38, 0.23, ext=(0, 0.02))
    # Shirt front and tie, just proud of the jacket.
    b.segment('Chest', shirt, 0.1, 1.0, 0.1, 0.02, 0.16, 0.02, off=(0, 0.125), ext=(0, 0.02))
    b.segment('Chest', tie, 0.0, 0.95, 0.05, 0.02, 0.045, 0.02, off=(0, 0.135))
    b.segment('Spine', tie, 0.5, 1.0, 0.02, 0.02, 0.05, 0.02, off=(0, 0.13))
    b.segment('Neck', skin, -0.3, 1.0, 0.1, 0.1)
    b.blob('Head', skin, 0.42, 0.125, scale=(0.95, 1.05, 1.0))
    b.segment('Head', skin, 0.05, 0.35, 0.13, 0.14, 0.17, 0.17, off=(0, 0.01))  # jaw
    b.local_box('Head', glasses, (0, 0.46, 0.11), (0.2, 0.045, 0.04))
    if look.get('cap'):
        b.blob('Head', hat, 0.62, 0.135, scale=(1.0, 0.75, 1.02))
        b.local_box('Head', hat, (0, 0.68, 0.13), (0.2, 0.02, 0.12), rot=(8, 0, 0))  # peak
    else:
        b.local_cyl('Head', hat, (0, 0.8, 0), 0.21, 0.018, n=12)             # brim
        b.local_cyl('Head', hat, (0, 0.93, 0), 0.125, 0.15, n=10, radius2=0.11)  # crown
        b.local_cyl('Head', band, (0, 0.85, 0), 0.128, 0.04, n=10)
    for s in ('L', 'R'):
        b.segment(f'UpperArm.{s}', jacket, -0.05, 1.0, 0.13, 0.14, 0.11, 0.12)
        b.segment(f'Forearm.{s}', jacket, 0.0, 0.92, 0.11, 0.12, 0.09, 0.1)
        b.segment(f'Forearm.{s}', shirt, 0.88, 1.02, 0.085, 0.095, 0.08, 0.09)
        b.blob(f'Hand.{s}', skin, 0.45, 0.06, scale=(0.8, 1.2, 1.0), seg=6, rings=4)
        b.segment(f'Thigh.{s}', legs, -0.05, 1.0, 0.17, 0.18, 0.13, 0.14)
        b.segment(f'Shin.{s}', legs, 0.0, 0.96, 0.13, 0.14, 0.1, 0.11)
        b.segment(f'Foot.{s}', shoes, 0.0, 1.0, 0.11, 0.1, 0.1, 0.07, off=(0, -0.01),
                  ext=(0.05, 0.02))
    return b


# Clips, in degrees about each bone's own axes: x swings forward (bends a knee backward when
# negative), y twists, z swings sideways. 30 frames a second.
def gunman_clips(arm):
    idle = {}
    for f, breath, look in ((0, 0, 0), (20, 2.5, 10), (40, 0.5, -8), (60, 0, 0)):
        idle[f] = {
            'Spine': (breath, 0, 0), 'Chest': (-breath * 0.6, 0, 0), 'Head': (0, look, 0),
            'UpperArm.L': (4 + breath, 0, -6), 'Forearm.L': (12, 0, 0),
            'UpperArm.R': (10, 0, 6), 'Forearm.R': (28 + breath, 0, 0), 'Hand.R': (10, 0, 0),
        }
    pose_action(arm, 'idle', idle, 60)

    walk = {}
    # Contact, passing, contact (other leg), passing: a 1 s loop of two steps.
    for f, phase in ((0, 0), (8, 1), (15, 2), (23, 3)):
        swing = (30, 0, -30, 0)[phase]
        lift_l = (-5, -55, -15, -20)[phase]
        lift_r = (-15, -20, -5, -55)[phase]
        bob = (0.0, 0.035, 0.0, 0.035)[phase]
        walk[f] = {
            'Hips': {'rot': (0, swing * 0.2, 0), 'loc': (0, bob, 0)},
            'Spine': (4, -swing * 0.25, 0), 'Head': (-3, swing * 0.1, 0),
            'Thigh.L': (swing - (12 if phase == 1 else 0), 0, 0), 'Shin.L': (lift_l, 0, 0),
            'Thigh.R': (-swing - (12 if phase == 3 else 0), 0, 0), 'Shin.R': (lift_r, 0, 0),
            'Foot.L': (-lift_l * 0.3 - swing * 0.3, 0, 0),
            'Foot.R': (-lift_r * 0.3 + swing * 0.3, 0, 0),
            'UpperArm.L': (-swing * 0.8, 0, -6), 'Forearm.L': (18, 0, 0),
            'UpperArm.R': (10 + swing * 0.3, 0, 6), 'Forearm.R': (30, 0, 0),
        }
    pose_action(arm, 'walk', walk, 30)

    aim = {
        'Spine': (0, -10, 0), 'Chest': (0, -8, 0), 'Head': (2, 14, 0),
        'UpperArm.R': (84, 0, -4), 'Forearm.R': (4, 0, 0), 'Hand.R': (2, 0, 0),
        'UpperArm.L': (18, 0, -8), 'Forearm.L': (40, 0, 0),
        'Thigh.L': (10, 0, 0), 'Shin.L': (-6, 0, 0), 'Thigh.R': (-8, 0, 0),
    }
    kick = dict(aim)
    kick.update({'UpperArm.R': (100, 0, -4), 'Forearm.R': (14, 0, 0), 'Hand.R': (14, 0, 0),
                 'Chest': (-4, -8, 0), 'Head': (-2, 14, 0)})
    settle = dict(aim)
    settle.update({'UpperArm.R': (88, 0, -4), 'Forearm.R': (6, 0, 0)})
    pose_action(arm, 'shoot', {0: aim, 2: kick, 8: settle, 24: aim}, 24)


def gunman_model(name, look):
    def build():
        top = root(name)
        b = gunman_body(name, look)
        arm, mesh = b.build(top)
        # The pistol lies along the right hand, barrel down the arm, so a raised arm aims it.
        pistol = guns.pistol_object(name + 'Pistol', scale=1.0)
        hand = b.point('Hand.R', 0.55, 0.0, 0.0)
        pistol.matrix_world = (Matrix.Translation(hand)
                               @ Euler((math.radians(90), 0, 0)).to_matrix().to_4x4())
        bpy.context.view_layer.update()
        muzzle = pistol.children[0]
        world = muzzle.matrix_world.copy()
        muzzle.parent = None
        muzzle.matrix_world = world
        attach(pistol, arm, 'Hand.R')
        # Blender's exporter drops the children of an object that rides on a bone, so the
        # muzzle rides on the hand bone itself, next to the pistol.
        attach(muzzle, arm, 'Hand.R')
        gunman_clips(arm)
    return build


GUNMAN_LOOK = {'skin': 'd9a27a', 'jacket': '2b2c33', 'shirt': 'ececec', 'tie': 'c3262d',
               'trousers': '2f3038', 'hat': '25252b', 'band': 'b3232a'}

THUG_LOOK = {'skin': 'b9835c', 'jacket': '5b3a26', 'shirt': '2b2b2b', 'tie': '2b2b2b',
             'trousers': '3b4f73', 'hat': 'b8262b', 'band': 'b8262b', 'cap': True}

WALKERS = [
    Model('gunman', gunman_model('Gunman', GUNMAN_LOOK),
          'A gangster on foot, 1.85 m, in a dark suit and hat with a pistol in his right hand. '
          'Skinned: one mesh on a 17-bone rig (Hips, Spine, Chest, Neck, Head, UpperArm, '
          'Forearm, Hand, Thigh, Shin, Foot .L/.R); the pistol rides on bone Hand.R. At rest '
          'the arms hang and the pistol points at the ground; "idle" is a 2 s loop looking '
          'about, "walk" a 1 s loop of two steps (about 1.7 m, so walk him at 1.7 m/s), '
          '"shoot" 0.8 s with the arm raised straight ahead and a recoil at 0.07 s (its '
          'length is the shot pause).',
          clips=True,
          nodes_about={'Muzzle': 'the pistol\'s muzzle, on bone Hand.R next to the pistol, its '
                                 'forward along the barrel (at rest, as listed, it points '
                                 'down; in "shoot" ahead): the `bulletSpawn`',
                       'GunmanPistol': 'the pistol, on bone Hand.R'}),
    Model('gunman_thug', gunman_model('Thug', THUG_LOOK),
          'A second gunman to mix in: brown leather jacket, jeans and a red cap; the same rig, '
          'clips and nodes as gunman.glb (the pistol is ThugPistol).',
          clips=True,
          nodes_about={'Muzzle': 'the pistol\'s muzzle, as in gunman.glb',
                       'ThugPistol': 'the pistol, on bone Hand.R'}),
]

# ---------------------------------------------------------------------------------------------
# Riders

# Seated on the bike (vehicles.BIKE): hands on the grips, feet on the pegs, leaning forward.
SEATED = mirror_joints({
    'pelvis': (0, 0.25, 0.95), 'waist': (0, 0.17, 1.1), 'chest': (0, 0.05, 1.3),
    'neck': (0, -0.05, 1.43), 'head': (0, -0.08, 1.48), 'crown': (0, -0.15, 1.72),
    'shoulder.L': (0.19, 0.03, 1.41), 'elbow.L': (0.27, -0.14, 1.22),
    'wrist.L': (0.3, -0.35, 1.07), 'knuckle.L': (0.31, -0.43, 1.04),
    'hip.L': (0.1, 0.24, 0.96), 'knee.L': (0.21, -0.15, 0.8), 'ankle.L': (0.19, 0.22, 0.43),
    'toe.L': (0.19, 0.08, 0.36),
})

# Where the skin pictures (content/textures/skins/rider_N.png, 64 x 64) keep their colours:
# the top eighth is a dark shade of the main colour, a stripe runs down the middle (columns 26
# to 37) in the accent colour, and the rest is the main colour. Blender's v runs upwards.
MAIN = (0.15, 0.45)
ACCENT = (0.5, 0.45)
DARK = (0.15, 0.94)


def flat(where):
    return lambda p, n: where


def striped(body, bone, k=2.5):
    """Main colour with the accent stripe running down the middle of the bone's front and
    back: u follows the bone's x, so the stripe is k-th of a metre... 0.19 / k wide."""
    head, tail, x, y, z = body.axes(bone)

    def uv(p, n):
        u = 0.5 + (p - head).dot(x) * k
        return (min(max(u, 0.0), 1.0), 0.45)
    return uv


def rider_body(name, n, style):
    """A rider in skin n's colours; `style` picks the helmet and kit."""
    skin = tex_mat('RiderSkin', os.path.join(REPO, 'content', 'textures', 'skins',
                                             f'rider_{n}.png'))
    visor = mat('RiderVisor', '15171c')
    b = Body(name, SEATED, uv=True)
    main, accent, dark = flat(MAIN), flat(ACCENT), flat(DARK)
    vis = flat(DARK)

    # Torso: pelvis on the seat, a back that leans over the tank.
    b.segment('Hips', skin, -0.2, 1.0, 0.34, 0.24, 0.36, 0.24, uv=striped(b, 'Hips'))
    b.segment('Spine', skin, 0.0, 1.0, 0.36, 0.24, 0.42, 0.26, uv=striped(b, 'Spine'))
    b.segment('Chest', skin, 0.0, 1.0, 0.43, 0.27, 0.36, 0.22, ext=(0, 0.03),
              uv=striped(b, 'Chest'))
    b.segment('Neck', skin, -0.2, 1.0, 0.12, 0.12, uv=dark)
    for s in ('L', 'R'):
        b.blob(f'UpperArm.{s}', skin, 0.05, 0.085, uv=main)
        b.segment(f'UpperArm.{s}', skin, 0.0, 1.0, 0.13, 0.13, 0.11, 0.11, uv=main)
        b.segment(f'Forearm.{s}', skin, 0.0, 0.85, 0.11, 0.11, 0.09, 0.1, uv=main)
        b.segment(f'Forearm.{s}', skin, 0.75, 1.0, 0.11, 0.12, 0.11, 0.12, uv=dark)  # cuff
        b.segment(f'Hand.{s}', skin, -0.1, 1.0, 0.1, 0.08, 0.09, 0.07, uv=dark)
        b.segment(f'Thigh.{s}', skin, -0.1, 1.0, 0.18, 0.19, 0.14, 0.15, uv=main)
        b.blob(f'Shin.{s}', skin, 0.02, 0.08, uv=main)
        b.segment(f'Shin.{s}', skin, 0.0, 0.6, 0.13, 0.14, 0.12, 0.13, uv=main)
        b.segment(f'Shin.{s}', skin, 0.45, 1.0, 0.14, 0.15, 0.13, 0.14, uv=dark)  # boot
        b.segment(f'Foot.{s}', skin, 0.0, 1.0, 0.12, 0.12, 0.11, 0.08, off=(0, -0.015),
                  ext=(0.06, 0.03), uv=dark)

    # The helmet: a shell striped over the crown, the visor across the front.
    hk = 2.6
    if style in ('racer', 'street'):
        b.blob('Head', skin, 0.42, 0.16, scale=(0.95, 1.05, 1.12), seg=10, rings=7,
               uv=striped(b, 'Head', hk))
        b.local_box('Head', visor, (0, 0.45, 0.125), (0.24, 0.11, 0.09), rot=(0, 0, 0),
                    uv=vis, taper=(0.85, 1.0))
        b.local_box('Head', skin, (0, 0.13, 0.12), (0.2, 0.07, 0.12), rot=(-20, 0, 0),
                    uv=striped(b, 'Head', hk))  # chin bar
    if style == 'racer':
        # Aero hump behind the helmet and knee sliders.
        b.segment('Chest', skin, 0.45, 1.0, 0.2, 0.1, 0.16, 0.08, off=(0, -0.16),
                  uv=striped(b, 'Chest'))
        b.local_box('Head', skin, (0, 0.62, -0.16), (0.1, 0.14, 0.05), rot=(-30, 0, 0),
                    uv=flat(ACCENT))  # spoiler
        for s in ('L', 'R'):
            side = 1 if s == 'L' else -1
            b.local_box(f'Thigh.{s}', skin, (side * 0.075, 0.95, 0.02), (0.04, 0.1, 0.09),
                        uv=accent)
            b.local_box(f'UpperArm.{s}', skin, (side * 0.02, 0.1, 0.0), (0.15, 0.12, 0.14),
                        uv=accent)
    elif style == 'street':
        # A crest along the helmet and armoured shoulders.
        b.local_box('Head', skin, (0, 0.7, -0.02), (0.035, 0.32, 0.26), rot=(0, 0, 0),
                    uv=accent, taper=(1.0, 0.55))
        for s in ('L', 'R'):
            side = 1 if s == 'L' else -1
            b.local_box(f'UpperArm.{s}', skin, (side * 0.03, 0.05, 0.0), (0.17, 0.1, 0.17),
                        uv=accent, taper=(0.6, 0.6))
            b.local_box(f'UpperArm.{s}', skin, (side * 0.03, -0.05, 0.0), (0.06, 0.12, 0.06),
                        uv=dark, rot=(0, 0, side * -40))
        b.segment('Hips', skin, 0.0, 1.0, 0.38, 0.05, 0.4, 0.05, off=(0, -0.13),
                  ext=(0.12, 0), uv=dark)  # jacket tail over the seat
    elif style == 'cross':
        # Motocross: helmet with a peak and goggles, a chest protector.
        b.blob('Head', skin, 0.45, 0.155, scale=(0.95, 1.05, 1.1), seg=10, rings=7,
               uv=striped(b, 'Head', hk))
        b.local_box('Head', skin, (0, 0.82, 0.16), (0.22, 0.02, 0.16), rot=(-12, 0, 0),
                    uv=flat(ACCENT))  # peak
        b.local_box('Head', skin, (0, 0.16, 0.15), (0.12, 0.12, 0.12), rot=(-25, 0, 0),
                    uv=striped(b, 'Head', hk), taper=(0.7, 0.6))  # long chin guard
        b.local_box('Head', visor, (0, 0.5, 0.14), (0.2, 0.07, 0.07), uv=vis)  # goggles
        b.local_box('Head', skin, (0, 0.5, 0.0), (0.32, 0.035, 0.3), uv=dark)  # strap
        b.segment('Chest', skin, 0.0, 1.0, 0.36, 0.05, 0.32, 0.05, off=(0, 0.14),
                  uv=flat(ACCENT))
        b.segment('Chest', skin, 0.2, 1.0, 0.36, 0.05, 0.3, 0.05, off=(0, -0.14),
                  uv=flat(ACCENT))
        for s in ('L', 'R'):
            side = 1 if s == 'L' else -1
            b.local_box(f'Shin.{s}', skin, (0, 0.45, 0.075), (0.12, 0.55, 0.04), uv=accent)
    elif style == 'courier':
        # Open helmet, big goggles, a scarf over the face and a bag on the back.
        b.blob('Head', skin, 0.55, 0.15, scale=(0.95, 0.9, 1.08), seg=10, rings=7,
               uv=striped(b, 'Head', hk))
        b.blob('Head', skin, 0.3, 0.12, scale=(0.9, 1.0, 0.95), seg=8, rings=6,
               uv=flat(ACCENT))  # scarf over the face
        b.local_box('Head', visor, (0.05, 0.5, 0.12), (0.08, 0.07, 0.06), uv=vis)
        b.local_box('Head', visor, (-0.05, 0.5, 0.12), (0.08, 0.07, 0.06), uv=vis)
        b.local_box('Head', skin, (0, 0.5, 0.0), (0.31, 0.04, 0.27), uv=dark)
        b.local_box('Spine', skin, (0, 0.75, -0.2), (0.36, 0.4, 0.15), uv=dark)  # bag
        b.local_box('Spine', skin, (0, 0.85, -0.28), (0.3, 0.24, 0.02), uv=flat(ACCENT))
        for s in ('L', 'R'):
            side = 1 if s == 'L' else -1
            b.local_box('Chest', skin, (side * 0.12, 0.3, 0.0), (0.04, 0.5, 0.29),
                        uv=flat(ACCENT))
    return b


def _held(pose, length=20):
    """A pose held with a little life in it (a clip that never moves would be dropped)."""
    more = {b: tuple(a * 1.12 for a in r) for b, r in pose.items()}
    return {0: pose, length // 2: more}, length


RIDER_CLIPS = {
    # Riding: a gentle sway in the wind.
    'ride': ({0: {'Spine': (0, 0, 0), 'Head': (0, 0, 0)},
              15: {'Spine': (1.5, 0, 0), 'Chest': (-1, 0, 0), 'Head': (-2, 0, 0)},
              30: {'Spine': (0, 0, 0), 'Head': (0, 0, 0)}}, 30),
    # Leaning into a turn (the joystick's "horizontal"): weight and head to the inside.
    # The arms turn back against the lean so the hands stay near the grips.
    'lean_left': _held({'Hips': (0, 0, 5), 'Spine': (0, 4, 6), 'Chest': (0, 3, 3),
                        'Head': (0, 8, -8), 'Thigh.L': (0, 0, 12),
                        'UpperArm.L': (0, 0, -10), 'UpperArm.R': (0, 0, -12)}),
    'lean_right': _held({'Hips': (0, 0, -5), 'Spine': (0, -4, -6), 'Chest': (0, -3, -3),
                         'Head': (0, -8, 8), 'Thigh.R': (0, 0, -12),
                         'UpperArm.L': (0, 0, 12), 'UpperArm.R': (0, 0, 10)}),
    # Tucked in behind the screen at full throttle (the joystick's "vertical").
    'tuck': _held({'Spine': (14, 0, 0), 'Chest': (10, 0, 0), 'Head': (-18, 0, 0),
                   'UpperArm.L': (-8, 0, 0), 'UpperArm.R': (-8, 0, 0),
                   'Forearm.L': (10, 0, 0), 'Forearm.R': (10, 0, 0)}),
}


def rider_model(name, n, style):
    def build():
        top = root(name)
        arm, mesh = rider_body(name, n, style).build(top)
        for clip, (keys, length) in RIDER_CLIPS.items():
            pose_action(arm, clip, keys, length, loop=True)
    return build


RIDER_STYLES = [
    ('Blaze', 'racer', 'Racing leathers with a back hump, full-face helmet with a spoiler, '
     'knee sliders (skin rider_1: red and white).'),
    ('Storm', 'cross', 'Motocross kit: peaked helmet with goggles and a long chin guard, chest '
     'protector, shin guards (skin rider_2: blue and yellow).'),
    ('Shadow', 'street', 'Street armour: crested full-face helmet, shoulder plates, a jacket '
     'tail over the seat (skin rider_3: black and green).'),
    ('Dash', 'courier', 'Courier: open helmet, goggles and a scarf over the face, a messenger '
     'bag (skin rider_4: orange and black).'),
]

RIDERS = [
    Model(f'rider_{n}', rider_model(f'Rider{n}', n, style),
          f'Rider {n}, "{label}", seated on motorbike.glb (place both at the same pivot). '
          + about + ' Skinned, one mesh; its suit, helmet, gloves and boots use material '
          '"RiderSkin" with the skin picture packed in, laid out like every rider skin, so '
          'a scene\'s RiderSkin material (GameSetup swaps its texture) recolours it; the '
          'visor is material "RiderVisor". Clips: "ride" (a 1 s sway), "lean_left", '
          '"lean_right" and "tuck" (held poses for the joystick\'s horizontal and vertical).',
          clips=True, ground=False)
    for n, (label, style, about) in enumerate(RIDER_STYLES, start=1)
]
