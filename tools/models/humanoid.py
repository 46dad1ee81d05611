"""A small humanoid rig: bones between joint positions and rigid body pieces on each bone.

Low-poly characters deform best as rigid pieces (a box per limb segment, each vertex fully on
one bone), which keeps the weights trivial and the joints readable. The rest pose is whatever
the joints say, so a seated rider is modelled seated and an unskinned reader of the file still
sees a sensible figure.
"""

import math

import bpy
from mathutils import Euler, Matrix, Vector

from lowpoly import Part, link

# Bone name, head joint, tail joint, parent bone.
SKELETON = [
    ('Hips', 'pelvis', 'waist', None),
    ('Spine', 'waist', 'chest', 'Hips'),
    ('Chest', 'chest', 'neck', 'Spine'),
    ('Neck', 'neck', 'head', 'Chest'),
    ('Head', 'head', 'crown', 'Neck'),
]
for _s in ('L', 'R'):
    SKELETON += [
        (f'UpperArm.{_s}', f'shoulder.{_s}', f'elbow.{_s}', 'Chest'),
        (f'Forearm.{_s}', f'elbow.{_s}', f'wrist.{_s}', f'UpperArm.{_s}'),
        (f'Hand.{_s}', f'wrist.{_s}', f'knuckle.{_s}', f'Forearm.{_s}'),
        (f'Thigh.{_s}', f'hip.{_s}', f'knee.{_s}', 'Hips'),
        (f'Shin.{_s}', f'knee.{_s}', f'ankle.{_s}', f'Thigh.{_s}'),
        (f'Foot.{_s}', f'ankle.{_s}', f'toe.{_s}', f'Shin.{_s}'),
    ]


def frame(head, tail):
    """(x, y, z) axes of a bone: y along it, z towards the front (-Y) or, for bones that run
    forwards, upwards."""
    y = (Vector(tail) - Vector(head)).normalized()
    ref = Vector((0, -1, 0))
    if abs(y.dot(ref)) > 0.7:
        ref = Vector((0, 0, 1))
    z = (ref - y * ref.dot(y)).normalized()
    x = y.cross(z)
    return x, y, z


class Body:
    """Joint positions plus the pieces being added to the body mesh, bone by bone."""

    def __init__(self, name, joints, uv=False):
        self.name = name
        self.joints = {k: Vector(v) for k, v in joints.items()}
        self.part = Part(name + 'Body', uv=uv)
        self.bones = {b[0]: b for b in SKELETON}

    def axes(self, bone):
        _, h, t, _ = self.bones[bone]
        return (self.joints[h], self.joints[t]) + frame(self.joints[h], self.joints[t])

    def point(self, bone, u, a=0.0, b=0.0):
        """The model position at fraction `u` along `bone`, offset `a` along its x axis and `b`
        along its z axis (towards the front)."""
        head, tail, x, y, z = self.axes(bone)
        return head + (tail - head) * u + x * a + z * b

    def segment(self, bone, material, u0=0.0, u1=1.0, w0=0.1, d0=0.1, w1=None, d1=None,
                off=(0.0, 0.0), uv=None, ext=(0.0, 0.0)):
        """A tapered box along `bone` from fraction u0 to u1 (extended `ext` metres beyond each
        end), w wide (bone x) and d deep (bone z), centred `off` away from the bone line."""
        head, tail, x, y, z = self.axes(bone)
        w1 = w0 if w1 is None else w1
        d1 = d0 if d1 is None else d1
        length = (tail - head).length
        p0 = head + y * (u0 * length - ext[0]) + x * off[0] + z * off[1]
        p1 = head + y * (u1 * length + ext[1]) + x * off[0] + z * off[1]
        c = []
        for p, w, d in ((p0, w0, d0), (p1, w1, d1)):
            c += [p + x * (-w / 2) + z * (-d / 2), p + x * (w / 2) + z * (-d / 2),
                  p + x * (w / 2) + z * (d / 2), p + x * (-w / 2) + z * (d / 2)]
        # hexa wants the bottom face counter-clockwise from below the bone: fix the winding by
        # the sign of the frame.
        self.part.use_group(bone)
        self.part.hexa([tuple(v) for v in c], material, uv=uv)
        return self

    def blob(self, bone, material, u, radius, scale=(1, 1, 1), off=(0.0, 0.0), seg=8, rings=6,
             uv=None):
        """An ellipsoid on `bone` at fraction u, its axes along the bone's x, y, z."""
        head, tail, x, y, z = self.axes(bone)
        centre = head + (tail - head) * u + x * off[0] + z * off[1]
        rot = Matrix((x, y, z)).transposed().to_euler('XYZ')
        self.part.use_group(bone)
        self.part.sphere(radius, tuple(centre), material, scale=scale, seg=seg, rings=rings,
                         rot=tuple(math.degrees(a) for a in rot), uv=uv)
        return self

    def local_box(self, bone, material, centre, size, rot=(0, 0, 0), uv=None, taper=None):
        """A box placed in the bone's frame: `centre` (x, y-fraction, z) with y a fraction of
        the bone's length, size along the bone's x, y, z, turned `rot` degrees in that frame."""
        head, tail, x, y, z = self.axes(bone)
        length = (tail - head).length
        at = head + x * centre[0] + y * (centre[1] * length) + z * centre[2]
        basis = Matrix((x, y, z)).transposed()
        r = basis @ Euler(tuple(math.radians(a) for a in rot), 'XYZ').to_matrix()
        self.part.use_group(bone)
        self.part.box(size, tuple(at), material, rot=tuple(math.degrees(a)
                                                           for a in r.to_euler('XYZ')),
                      uv=uv, taper=taper)
        return self

    def local_cyl(self, bone, material, centre, radius, depth, n=10, radius2=None, uv=None):
        """A cylinder (cone with `radius2`) along the bone, centred at `centre` (x, y-fraction,
        z) in the bone's frame."""
        head, tail, x, y, z = self.axes(bone)
        length = (tail - head).length
        at = head + x * centre[0] + y * (centre[1] * length) + z * centre[2]
        # A cylinder is made along Z: turn Z onto the bone's y.
        basis = Matrix((x, z, y)).transposed()
        if basis.determinant() < 0:
            basis = Matrix((-x, z, y)).transposed()
        rot = tuple(math.degrees(a) for a in basis.to_euler('XYZ'))
        self.part.use_group(bone)
        self.part.cyl(radius, depth, tuple(at), material, n=n, radius2=radius2, rot=rot, uv=uv)
        return self

    def build(self, parent=None):
        """Makes the armature (named after the body) and the skinned mesh under it."""
        arm_data = bpy.data.armatures.new(self.name + 'Rig')
        arm = bpy.data.objects.new(self.name + 'Rig', arm_data)
        link(arm)
        if parent is not None:
            arm.parent = parent
        bpy.context.view_layer.objects.active = arm
        bpy.ops.object.mode_set(mode='EDIT')
        for name, h, t, par in SKELETON:
            eb = arm_data.edit_bones.new(name)
            eb.head = self.joints[h]
            eb.tail = self.joints[t]
            _, _, z = frame(self.joints[h], self.joints[t])
            eb.align_roll(z)
            if par:
                eb.parent = arm_data.edit_bones[par]
        bpy.ops.object.mode_set(mode='OBJECT')
        mesh = self.part.finish(arm)
        mod = mesh.modifiers.new('Rig', 'ARMATURE')
        mod.object = arm
        return arm, mesh


def attach(obj, arm, bone):
    """Makes `obj` ride on `bone` of `arm`, keeping where it is."""
    world = obj.matrix_world.copy()
    obj.parent = arm
    obj.parent_type = 'BONE'
    obj.parent_bone = bone
    bpy.context.view_layer.update()
    obj.matrix_world = world


def pose_action(arm, name, keys, length, loop=True):
    """An action `name` on `arm`: keys maps a frame to {bone: (rx, ry, rz) degrees in the
    bone's own frame, or ('loc', x, y, z) for a move}. A looping clip ends on its first pose."""
    action = bpy.data.actions.new(name)
    action.use_fake_user = True
    arm.animation_data_create()
    arm.animation_data.action = action
    bones = sorted({b for pose in keys.values() for b in pose})
    moved = {b for pose in keys.values() for b, v in pose.items() if isinstance(v, dict)}
    frames = sorted(keys)
    if loop and length not in keys:
        keys = dict(keys)
        keys[length] = keys[frames[0]]
        frames.append(length)
    for f in frames:
        pose = keys[f]
        for b in bones:
            pb = arm.pose.bones[b]
            pb.rotation_mode = 'XYZ'
            value = pose.get(b, (0, 0, 0))
            loc = (0, 0, 0)
            if isinstance(value, dict):
                loc = value.get('loc', (0, 0, 0))
                value = value.get('rot', (0, 0, 0))
            pb.rotation_euler = tuple(math.radians(a) for a in value)
            pb.location = loc
            pb.keyframe_insert('rotation_euler', frame=f)
            if b in moved:
                pb.keyframe_insert('location', frame=f)
    for fc in action.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = 'BEZIER'
    action.use_frame_range = True
    action.frame_start = 0
    action.frame_end = length
    # Each clip on its own track, so the exporter writes one animation per clip by its name.
    track = arm.animation_data.nla_tracks.new()
    track.name = name
    track.strips.new(name, 0, action)
    arm.animation_data.action = None
    return action
