"""The player's robot: a hovering gun drone that rides along with the rider."""

import math

import bpy

from lowpoly import Model, Part, empty, mat, root

BODY_AT = (0, 0, 0.42)
RING_Z = 0.025


def robot():
    shell = mat('RobotShell', 'e8ecf1')
    trim = mat('RobotTrim', 'ff7a1a')
    dark = mat('RobotDark', '2a2e36')
    metal = mat('RobotMetal', '7b828d')
    eye = mat('RobotEye', '46f0ff')
    glow = mat('RobotGlow', '8ff8ff')
    top = root('Robot')
    bx, by, bz = BODY_AT

    body_node = empty('Body', BODY_AT, top)
    b = Part('Hull', pivot=BODY_AT)
    b.sphere(1.0, BODY_AT, shell, scale=(0.26, 0.3, 0.24), seg=10, rings=8)
    b.sphere(1.0, (0, 0, bz - 0.02), trim, scale=(0.27, 0.31, 0.035), seg=10, rings=4)
    # Face: a dark plate with one big eye and a brow.
    b.box((0.3, 0.06, 0.17), (0, by - 0.255, bz + 0.04), dark, bevel=0.02)
    b.cyl(0.062, 0.03, (0, by - 0.29, bz + 0.04), eye, axis='Y', n=10)
    b.cyl(0.028, 0.032, (0, by - 0.296, bz + 0.04), dark, axis='Y', n=8)
    b.box((0.32, 0.06, 0.035), (0, by - 0.24, bz + 0.15), trim, rot=(-10, 0, 0))
    # Antenna and the top gun on a little turret (Muzzle3).
    b.cyl(0.012, 0.18, (0.12, by + 0.05, bz + 0.28), metal, n=6, rot=(-12, 10, 0))
    b.sphere(0.025, (0.135, by + 0.07, bz + 0.37), trim, seg=6, rings=4)
    b.cyl(0.07, 0.05, (0, by + 0.02, bz + 0.235), dark, n=10)
    b.box((0.09, 0.16, 0.07), (0, by - 0.03, bz + 0.29), metal, bevel=0.015)
    b.cyl(0.02, 0.2, (0, by - 0.19, bz + 0.29), dark, axis='Y', n=8)
    b.cyl(0.028, 0.04, (0, by - 0.28, bz + 0.29), trim, axis='Y', n=8)
    # Two side pods with twin barrels (Muzzle1 left, Muzzle2 right).
    for side in (1, -1):
        px = bx + side * 0.37
        b.box((0.14, 0.06, 0.06), (bx + side * 0.26, by, bz), metal)
        b.box((0.12, 0.34, 0.13), (px, by - 0.02, bz), shell, bevel=0.025)
        b.box((0.124, 0.08, 0.134), (px, by + 0.08, bz), trim)
        b.cyl(0.02, 0.18, (px, by - 0.25, bz + 0.025), dark, axis='Y', n=8)
        b.cyl(0.02, 0.18, (px, by - 0.25, bz - 0.025), dark, axis='Y', n=8)
        b.box((0.07, 0.04, 0.1), (px, by - 0.34, bz), metal)
        b.box((0.05, 0.12, 0.04), (px, by + 0.1, bz - 0.09), dark)  # stabiliser fin
    # Thruster under the hull.
    b.cyl(0.12, 0.12, (0, by, bz - 0.26), dark, n=10, radius2=0.08)
    b.cyl(0.075, 0.04, (0, by, bz - 0.33), glow, n=10)
    b.finish(body_node)
    empty('Muzzle1', (bx + 0.37, by - 0.36, bz), body_node)
    empty('Muzzle2', (bx - 0.37, by - 0.36, bz), body_node)
    empty('Muzzle3', (0, by - 0.31, bz + 0.29), body_node)

    # A halo ring that spins under the hull.
    r = Part('Rotor', pivot=(0, 0, RING_Z))
    r.torus(0.2, 0.022, (0, 0, RING_Z), trim, axis='Z', n=16, m=4)
    for k in range(3):
        a = 2 * math.pi * k / 3
        r.box((0.16, 0.03, 0.02), (0.1 * math.cos(a), 0.1 * math.sin(a), RING_Z), dark,
              rot=(0, 0, math.degrees(a)))
    r.cyl(0.05, 0.03, (0, 0, RING_Z), metal, n=8)
    rotor = r.finish(top)
    hover_clip(body_node, rotor)


def hover_clip(body, rotor):
    """"hover": the body bobs 4 cm and the ring turns twice, a 2 s loop."""
    scene = bpy.context.scene
    for obj, keys in ((body, [(0, 0.0), (30, 0.04), (60, 0.0)]), ):
        obj.animation_data_create()
        action = bpy.data.actions.new('hover_body')
        obj.animation_data.action = action
        base = obj.location.z
        for f, dz in keys:
            obj.location.z = base + dz
            obj.keyframe_insert('location', frame=f)
        obj.location.z = base
        _to_track(obj, action)
    rotor.animation_data_create()
    action = bpy.data.actions.new('hover_rotor')
    rotor.animation_data.action = action
    for f, turns in ((0, 0), (60, 2)):
        rotor.rotation_euler = (0, 0, -2 * math.pi * turns)
        rotor.keyframe_insert('rotation_euler', frame=f)
    for fc in action.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = 'LINEAR'
    rotor.rotation_euler = (0, 0, 0)
    _to_track(rotor, action)
    scene.frame_set(0)


def _to_track(obj, action):
    action.use_fake_user = True
    track = obj.animation_data.nla_tracks.new()
    track.name = 'hover'
    track.strips.new('hover', 0, action)
    obj.animation_data.action = None


MODELS = [
    Model('robot', robot,
          'The player\'s robot: a white hover drone, 0.9 m across, one cyan eye, orange trim, '
          'twin-barrel pods either side and a gun on top; its pivot is under the thruster '
          '(place it at hover height). Clip "hover" bobs the body and spins the ring.',
          clips=True, front='Muzzle3', ground=True,
          nodes_about={'Body': 'the hull with the guns (the clip bobs it)',
                       'Muzzle1': 'left pod muzzle (all three look along +Z: the '
                                  '`bulletSpawnPoints`)',
                       'Muzzle2': 'right pod muzzle',
                       'Muzzle3': 'top gun muzzle',
                       'Rotor': 'the spinning halo ring, turns about Y'}),
]
