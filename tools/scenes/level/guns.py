"""The robot's five guns, the ones of the gun selection: the rack of gun objects on the robot
(each with its model, its muzzle and its RobotGun volley; ChosenGun shows and arms the one the
player chose) and the templates of their rounds, written by make_levels.py.

How they differ, so a player notices which one he took:

    gun 1  pistol    one cyan round every 0.32 s, 32 a hit, 60 m
    gun 2  SMG       a green stream, about eleven rounds a second, 10 a hit, 45 m
    gun 3  shotgun   nine white-hot pellets in a cone every 0.7 s, 10 each, spent after 26 m
    gun 4  rifle     a fast red streak every 0.55 s, 80 a hit, 130 m, aims from further away
    gun 5  rocket    a slow rocket every 0.9 s, 110 a hit and a 5 m blast of 60 round it

Each one alone stops the gangsters of level 1 in time; the two bought ones (4 and 5) do it
faster, but not by so much that the first three are pointless."""
import math

from .common import model, obj, ref

# In the order of their numbers in the gun selection (TankSelected 0 to 4): (name, model,
# scale on the robot, the model's muzzle, round template, launch factor (50 is 1 m/s), seconds
# between volleys, sound, aim range in metres).
GUNS = [
    ("Gun1", "gun_pistol", 2.4, (0, 0.03, 0.17), "PistolRound", 4500, 0.32, "gunPistol", 45),
    ("Gun2", "gun_smg", 1.0, (0, 0.05, 0.42), "SmgRound", 4250, 0.09, "gunSmg", 42),
    ("Gun3", "gun_shotgun", 0.75, (0, 0.05, 0.75), "ShotgunPellet", 3500, 0.7, "gunShotgun", 26),
    ("Gun4", "gun_rifle", 0.72, (0, 0.05, 0.83), "RifleRound", 7500, 0.55, "gunRifle", 60),
    ("Gun5", "gun_rocket", 0.75, (0, 0.10, 0.71), "RobotRocket", 2250, 0.9, "gunRocket", 50),
]
# Where a gun sits on the robot: its grip on top of the hull, where the chase camera sees it
# (the robot aims from the muzzle's height, ChosenGun tells it).
GUN_MOUNT = (0, 0.8, -0.05)


def shotgun_pattern():
    """The shotgun's nine pellets as (yaw, pitch) degrees off the barrel: one down the middle,
    an inner ring of three at 2 degrees and an outer ring of five at 3.6, so close up they all
    land and across a street only the middle few do."""
    out = [(0.0, 0.0)]
    for ring, count, first in ((2.0, 3, 90), (3.6, 5, 18)):
        for k in range(count):
            a = math.radians(first + 360.0 * k / count)
            out.append((round(ring * math.cos(a), 3), round(-ring * math.sin(a), 3)))
    return out


def robot_guns(robot_path):
    """The gun rack: one object per gun under "Guns", its model and its muzzle (the shotgun's
    muzzle fans out into its pellets' muzzles)."""
    guns = []
    for name, kind, scale, muzzle, round_, speed, rate, sound, aim in GUNS:
        path = "%s/Guns/%s" % (robot_path, name)
        if kind == "gun_shotgun":
            pellets = [obj("Pellet%d" % (i + 1), rotation=(pitch, yaw, 0))
                       for i, (yaw, pitch) in enumerate(shotgun_pattern())]
            muzzles = [ref("%s/Muzzle/Pellet%d" % (path, i + 1)) for i in range(len(pellets))]
        else:
            pellets = None
            muzzles = [ref(path + "/Muzzle")]
        guns.append(obj(name, GUN_MOUNT, scale=(scale, scale, scale), components=[
            model(kind, castShadows=False),
            {"type": "RobotGun", "bulletPrefab": {"template": round_}, "muzzles": muzzles,
             "FireSpeed": speed, "shootRate": rate, "bulletSound": sound, "aimRange": aim},
        ], children=[obj("Muzzle", muzzle, children=pellets)]))
    return obj("Guns", children=guns)


# ---- the rounds ----

# Each gun's colour, for its tracer, glow and flash; none is the gangsters' yellow.
CYAN = [0.3, 0.85, 1]
GREEN = [0.5, 1, 0.2]
WHITE_HOT = [1, 0.9, 0.6]
RED = [1, 0.12, 0.05]


def _flight(radius, damage, reach, impact="ImpactSparks"):
    return [
        {"type": "Rigidbody", "mass": 0.05, "useGravity": False, "drag": 0, "angularDrag": 0,
         "interpolate": True, "continuousCollision": True},
        {"type": "SphereCollider", "radius": radius, "layer": "Bullet"},
        {"type": "BulletScript", "palyerDamage": 0, "enemyDamage": damage,
         "hitExplosionPrefab": {"template": impact}},
        {"type": "BulletRange", "range": reach},
    ]


def _shape(shape, color):
    return {"type": "MeshRenderer", "mesh": shape, "color": color, "castShadows": False,
            "receiveShadows": False}


def _tracer(scale, color):
    # Over-bright, so the lit streak reads as glowing hot at night as well as by day.
    return obj("Tracer", scale=scale,
               components=[_shape("sphere", [round(3 * c, 3) for c in color] + [1])])


def _glow(size, color, rate=30, position=None):
    return obj("Glow", position, components=[
        {"type": "ParticleEmitter", "rateOverTime": rate, "startLifetime": [0.08, 0.08],
         "startSize": [size, size * 1.15], "startSpeed": [0, 0],
         "colorOverLifetime": [[0] + color + [0.9], [1] + color + [0]], "shape": "Point",
         "maxParticles": 3, "simulationSpace": "Local", "blending": "Additive",
         "texture": "fx/glow"}])


def _flash(size, color, life=0.07):
    # Born where the round leaves the muzzle and left there (world space) as the round flies
    # on: the muzzle flash, in the gun's own colour.
    return obj("Flash", components=[
        {"type": "ParticleEmitter", "loop": False, "duration": 0.02, "rateOverTime": 0,
         "bursts": [[0, 1]], "startLifetime": [life, life], "startSpeed": [0, 0],
         "startSize": [size * 0.85, size], "startRotation": [0, 360],
         "sizeOverLifetime": [[0, 1], [1, 0.6]],
         "colorOverLifetime": [[0, 1, 1, 0.9, 1], [0.35] + color + [0.9], [1] + color + [0]],
         "shape": "Point", "maxParticles": 1, "blending": "Additive", "texture": "fx/flash",
         "textureSheet": [2, 2]}])


def _streak(color, life, size, rate):
    # A fading line of glow left behind in the air.
    return obj("Streak", components=[
        {"type": "ParticleEmitter", "rateOverTime": rate, "startLifetime": [life, life * 1.3],
         "startSpeed": [0, 0.2], "startSize": [size, size * 1.2],
         "sizeOverLifetime": [[0, 1], [1, 0.3]],
         "colorOverLifetime": [[0] + color + [0.7], [1] + color + [0]], "shape": "Point",
         "maxParticles": int(rate * life * 1.5) + 2, "blending": "Additive",
         "texture": "fx/glow"}])


def _round(name, comment, components, children):
    return {"name": name, "tag": "Bullet", "comment": comment, "components": components,
            "children": children}


def templates():
    """The rounds' templates by name."""
    return {
        "PistolRound": _round(
            "PistolRound",
            "The pistol's round (gun 1): one steady cyan shot, a fair hit at any street range.",
            _flight(0.08, 32, 60),
            [_tracer([0.1, 0.1, 0.55], CYAN), _glow(0.55, CYAN), _flash(0.8, CYAN),
             _streak(CYAN, 0.08, 0.16, 70)]),
        "SmgRound": _round(
            "SmgRound",
            "The submachine gun's round (gun 2): a green tracer in a stream, light, eleven a second.",
            _flight(0.06, 10, 45),
            [_tracer([0.07, 0.07, 0.6], GREEN), _glow(0.45, GREEN),
             _flash(0.55, GREEN, 0.05), _streak(GREEN, 0.1, 0.14, 80)]),
        "ShotgunPellet": _round(
            "ShotgunPellet",
            "One of the shotgun's nine pellets (gun 3): a small white-hot spark in a cone, "
            "deadly close, spent after 26 m.",
            _flight(0.05, 10, 26),
            [_tracer([0.07, 0.07, 0.22], WHITE_HOT), _glow(0.25, WHITE_HOT),
             _flash(0.45, [1, 0.7, 0.3], 0.08), _streak(WHITE_HOT, 0.06, 0.12, 60)]),
        "RifleRound": _round(
            "RifleRound",
            "The rifle's round (gun 4): a long red streak, fast, hard-hitting and far-reaching.",
            _flight(0.06, 80, 130),
            [_tracer([0.07, 0.07, 1.4], RED), _glow(0.5, RED), _flash(1.0, [1, 0.35, 0.3], 0.08),
             _streak(RED, 0.12, 0.18, 90)]),
        "RobotRocket": _round(
            "RobotRocket",
            "The rocket (gun 5): slow and heavy, a flame and a smoke trail behind it; it bursts "
            "where it lands (or at the end of its flight), hurting every gangster near.",
            _flight(0.2, 110, 90, impact="HitExplosion") + [
                {"type": "BulletBlast", "radius": 5, "enemyDamage": 60,
                 "explosionPrefab": {"template": "Explosion"}}],
            [obj("Hull", rotation=(90, 0, 0), scale=(0.16, 0.32, 0.16),
                 components=[_shape("capsule", [0.35, 0.42, 0.22, 1])]),
             obj("Nose", (0, 0, 0.3), scale=(0.15, 0.15, 0.2),
                 components=[_shape("sphere", [0.9, 0.15, 0.1, 1])]),
             _glow(0.7, [1, 0.55, 0.15], 40, position=(0, 0, -0.35)),
             _flash(1.4, [1, 0.5, 0.15], 0.1),
             obj("Smoke", (0, 0, -0.4), components=[
                 {"type": "ParticleEmitter", "rateOverTime": 45, "startLifetime": [0.6, 0.9],
                  "startSpeed": [0.2, 0.6], "startSize": [0.35, 0.5], "startRotation": [0, 360],
                  "sizeOverLifetime": [[0, 0.6], [1, 2.2]],
                  "colorOverLifetime": [[0, 0.6, 0.58, 0.55, 0], [0.1, 0.55, 0.53, 0.5, 0.55],
                                        [1, 0.4, 0.39, 0.38, 0]],
                  "shape": "Point", "maxParticles": 60, "texture": "fx/smoke",
                  "textureSheet": [2, 2]}])]),
    }
