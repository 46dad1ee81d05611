"""The actors of a level scene: the rider on the motorbike with the chosen rider's figure, the
robot beside it, the gangster cars with their gunners, the gunmen on foot, the civilian
traffic, the obstacles, the spinning decorations, the player's aircraft and the enemy
aircraft, and the cameras that watch them. Each function returns one scene object (with its
children) placed from the city's routes."""
import math

from .common import mesh, model, obj, ref, yaw_between
from .guns import GUNS, robot_guns

RIDERS = 4
RIDER_CLIPS = {"steer": {"parameters": ["horizontal", "vertical"],
                         "clips": [{"clip": "ride", "at": [0, 0]},
                                   {"clip": "lean_left", "at": [-1, 0]},
                                   {"clip": "lean_right", "at": [1, 0]},
                                   {"clip": "tuck", "at": [0, 1]}]}}


# ---- the rider and the robot ----

def rider(start, yaw, health):
    """The rider's motorbike, named and tagged "Player": the body the bullets hit (its box
    reaches up over the rider's shoulders), the motorbike controller, the rider's health, the
    ramming volume (HitCheck) over the front wheel, the engine's sound, the camera targets of the
    two chase views and the point the gunners aim at; under Main (the node the bike leans with)
    the bike's model with its wheels and bars ("Main/Steer") and the four riders' figures under
    "Main/Player", of which the chosen one shows."""
    figures = []
    for k in range(1, RIDERS + 1):
        figures.append(obj("Rider%d" % k, (0, 0, 0), components=[
            model("rider_%d" % k, material="RiderSkin"),
            {"type": "ParameterAnimation", "source": "model:rider_%d.glb" % k,
             "blends": RIDER_CLIPS, "playAutomatically": "steer"}]))
    main = obj("Main", children=[
        obj("Body", components=[model("motorbike_body")]),
        obj("WheelFront", (0, 0.31, 0.72), components=[model("motorbike_wheel_front")]),
        obj("WheelRear", (0, 0.31, -0.70), components=[model("motorbike_wheel_rear")]),
        obj("Steer", (0, 1.0, 0.5), components=[model("motorbike_handlebar")]),
        obj("Player", children=figures),
    ])
    return obj("Player", start, yaw, tag="Player", components=[
        {"type": "Rigidbody", "mass": 220, "angularDrag": 0},
        {"type": "BoxCollider", "size": [0.6, 1.3, 2.0], "center": [0, 0.9, 0],
         "layer": "Player"},
        {"type": "MotorbikeController", "leanNode": ref("Player/Main"),
         "frontWheel": ref("Player/Main/WheelFront"), "rearWheel": ref("Player/Main/WheelRear"),
         "handlebar": ref("Player/Main/Steer")},
        {"type": "HealthManager", "behaviour": "player", "maxHealth": health,
         "healthProgress": ref("Canvas/PlayerHealth/Fill"),
         "smokeParticles": ref("Player/Smoke"), "wreckedPrefab": {"template": "BikeWreck"}},
        {"type": "DamageHandler", "behaviour": "player", "applyDamage": 30},
        {"type": "AudioSource", "loop": True, "volume": 0},
        {"type": "EngineSound", "idleClip": "bikeIdle", "driveClip": "bikeEngine",
         "topSpeed": 34, "minPitch": 0.85, "maxPitch": 1.9, "volume": 0.5},
        {"type": "ChosenRider",
         "riders": [ref("Player/Main/Player/Rider%d" % k) for k in range(1, RIDERS + 1)]},
    ], children=[
        main,
        obj("HitCheck", components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [1.4, 1.4, 1.2],
             "center": [0, 0.9, 1.5], "layer": "Trigger"},
            {"type": "HitCheck"}]),
        obj("FarTarget", (0, 1.2, 0)),
        obj("NearTarget", (0, 1.45, 0.5)),
        obj("AimPoint", (0, 0.9, 0)),
        dict(obj("Smoke", (0, 1.0, -0.7), active=False), template="Smoke"),
    ])


def robot(start, yaw, tuning):
    """The player's robot: a hovering drone beside the rider (RobotFollow) moved as a
    character, so it wrecks the enemy cars it runs into (RobotPlay), carrying the gun the player
    chose (ChosenGun arms RobotPlay with it); the fire button fires its volleys."""
    return obj("Robot", start, yaw, components=[
        model("robot"),
        {"type": "ClipAnimation", "source": "model:robot.glb", "playAutomatically": "hover"},
        {"type": "CharacterController", "radius": 0.2, "height": 0.8, "center": [0, 0.42, 0],
         "stepOffset": 0.1, "layer": "Robot"},
        {"type": "RobotPlay", "bulletPrefab": {"template": "RobotBullet"},
         "bulletSpawnPoints": [ref("Robot/Muzzle%d" % k) for k in (1, 2, 3)],
         "FireSpeed": tuning["robot_fire_speed"], "shootRate": tuning["robot_rate"],
         "bulletSound": "robotShot"},
        {"type": "RobotFollow", "rider": ref("Player"), "offset": [1.25, 0.75, 1.3],
         "aimRange": tuning["robot_range"], "aimAngle": tuning["robot_aim_angle"]},
        {"type": "ChosenGun", "guns": [ref("Robot/Guns/%s" % g[0]) for g in GUNS]},
        {"type": "AudioSource", "volume": 0.7},
    ], children=[
        obj("Muzzle1", (-0.37, 0.42, 0.36)),
        obj("Muzzle2", (0.37, 0.42, 0.36)),
        obj("Muzzle3", (0, 0.71, 0.31)),
        robot_guns("Robot"),
    ])


# ---- gangsters ----

def gangster_car(n, route, points, tuning, start_index=0):
    """Gangster car n on its route (the AI driver of the car package drives it round, switched
    on by the briefing's Play). Its gunner "Gunner" is the damageable part: tagged "Enemy", on a
    kinematic body of its own over the car's (a gap between the two boxes), with the health,
    the gun (ShootingAI turning "ChassisJoint(Clone)/Gun", the turret the death hides), the
    minimap marker and the wreck of the car when it dies (EnemyDown)."""
    car = "Enemies/GangsterCar%d" % n
    gunner = car + "/Gunner"
    at = points[start_index % len(points)]
    ahead = points[(start_index + 1) % len(points)]
    wheels = [("WheelFL", -0.79, 1.42), ("WheelFR", 0.79, 1.42), ("WheelRL", -0.79, -1.42),
              ("WheelRR", 0.79, -1.42)]
    return obj("GangsterCar%d" % n, at, yaw_between(at, ahead), tag="EnemyCar", components=[
        {"type": "Rigidbody", "mass": 1200},
        {"type": "BoxCollider", "size": [1.9, 0.75, 4.6], "center": [0, 0.62, 0],
         "layer": "Enemy"},
        dict({"type": "CarController", "topSpeed": 20},
             **{"wheel" + w[5:]: ref(car + "/" + w) for w, _, _ in wheels}),
        {"type": "CarAIController", "path": ref(route), "targetSpeed": tuning["car_speed"],
         "cornerSpeed": 6, "enabled": False},
        {"type": "CarDestruction", "Explosion": {"template": "Explosion"},
         "Fire": {"template": "Fire"}},
        {"type": "DamageHandler", "behaviour": "enemy", "applyDamage": tuning["ram_damage"]},
        {"type": "AudioSource", "loop": True, "volume": 0},
        {"type": "EngineSound", "idleClip": "carEngine", "topSpeed": 20, "minPitch": 0.7,
         "maxPitch": 1.4, "volume": 0.45, "audibleDistance": 70},
    ], children=[
        obj("Body", components=[model("gangster_car_body")]),
    ] + [obj(w, (x, 0.36, z), components=[model("gangster_car_wheel")]) for w, x, z in wheels]
      + [obj("Gunner", tag="Enemy", components=[
          {"type": "Rigidbody", "isKinematic": True},
          {"type": "BoxCollider", "size": [1.5, 1.25, 1.7], "center": [0, 1.675, -0.35],
           "layer": "Enemy"},
          {"type": "HealthManager", "behaviour": "enemy", "maxHealth": tuning["car_health"],
           "healthProgress": ref("Canvas/EnemyBars/Car%d/Fill" % n),
           "smokeParticles": ref(gunner + "/Smoke"),
           "wreckedPrefab": {"template": "Explosion"}},
          {"type": "ShootingAI", "isAlive": True, "attackRate": tuning["attack_rate"],
           "shootDistance": tuning["shoot_distance"], "lookAtDsiatnce": 90,
           "FireSpeed": tuning["enemy_fire_speed"], "target": ref("Player/AimPoint"),
           "Gun": ref(gunner + "/ChassisJoint(Clone)/Gun"),
           "bulletSpawn": ref(gunner + "/ChassisJoint(Clone)/Gun/Muzzle"),
           "bulletPrefab": {"template": "GangsterBullet"}, "bulletSound": "bulletShot"},
          {"type": "MinimapMarker", "color": [1, 0.2, 0.2, 1], "size": 26, "pinToEdge": True},
          {"type": "AudioSource", "volume": 0.8},
          {"type": "EnemyDown", "vehicle": ref(car), "sound": "enemyDown"},
      ], children=[
          obj("ChassisJoint(Clone)", (0, 1.38, -0.2), children=[
              obj("Gun", components=[model("gangster_car_gun")],
                  children=[obj("Muzzle", (0, 0.35, 1.31))])]),
          dict(obj("Smoke", (0, 0.95, 1.7), active=False), template="Smoke"),
      ])])


def gunman(n, post, points, tuning, thug=False):
    """Gunman n patrolling his post (the post's out-and-back walk repeated, so he keeps at it
    the whole level), with the idle, walk and shoot clips of his model; he stops and shoots
    when the rider comes near. His health has no bar on the play screen (a hidden one)."""
    path = "Enemies/Gunmen/Gunman%d" % n
    name = "gunman_thug" if thug else "gunman"
    laps = tuning.get("patrol_laps", 12)
    walk = [ref("%s/P%d" % (post, i + 1)) for i in range(len(points))] * laps
    return obj("Gunman%d" % n, points[0], yaw_between(points[0], points[1]), tag="Enemy",
               components=[
                   model(name),
                   {"type": "ClipAnimation", "source": "model:%s.glb" % name,
                    "clips": {"shoot": {"loop": False}}, "playAutomatically": "walk"},
                   {"type": "EnemyAI", "lookAtRange": tuning["gunman_look"],
                    "attackRange": tuning["gunman_range"], "FireSpeed": tuning["enemy_fire_speed"],
                    "bulletPrefab": {"template": "EnemyBullet"},
                    "bulletSpawn": ref(path + "/BulletSpawn"), "bulletSound": "bulletShot"},
                   {"type": "NavMeshMovement", "targertArray": walk, "targetSwitchDistance": 1.5},
                   {"type": "NavMeshAgent", "speed": 1.7, "acceleration": 6, "radius": 0.35},
                   {"type": "CapsuleCollider", "radius": 0.32, "height": 1.8,
                    "center": [0, 0.9, 0], "layer": "Enemy"},
                   {"type": "HealthManager", "behaviour": "enemy",
                    "maxHealth": tuning["gunman_health"],
                    "healthProgress": ref("Canvas/GunmanBars/Gunman%d/Fill" % n),
                    "wreckedPrefab": {"template": "GunmanDown"}},
                   # The gunman's own shooting is EnemyAI's; this gunner never fires (isAlive
                   # is left clear) and is here for the health's death handling to silence.
                   {"type": "ShootingAI", "isAlive": False},
                   {"type": "MinimapMarker", "color": [1, 0.6, 0.1, 1], "size": 18,
                    "pinToEdge": True},
                   {"type": "AudioSource", "volume": 0.7},
                   {"type": "EnemyDown", "sound": "enemyDown"},
               ], children=[obj("BulletSpawn", (0.3, 1.35, 0.6))])


# ---- traffic, obstacles and decorations ----

TRAFFIC_MODELS = [("taxi", [1.9, 1.4, 4.6]), ("hatchback", [1.7, 1.4, 3.9]),
                  ("van", [2.0, 2.1, 5.0])]


def traffic_car(n, route, points, tuning):
    """A civilian car looping its route on a navigation agent (CarsWaypoint)."""
    kind, size = TRAFFIC_MODELS[(n - 1) % len(TRAFFIC_MODELS)]
    return obj("Car%d" % n, points[0], yaw_between(points[0], points[1]), components=[
        model(kind),
        {"type": "CarsWaypoint", "PathNo": ref(route), "wreckedPrefab": {"template": "CarWreck"}},
        {"type": "NavMeshAgent", "speed": tuning["traffic_speed"], "acceleration": 4,
         "angularSpeed": 160, "stoppingDistance": 1.5, "radius": 1.0, "height": 1.6},
        {"type": "Rigidbody", "isKinematic": True},
        {"type": "BoxCollider", "size": size, "center": [0, size[1] / 2 + 0.05, 0],
         "layer": "Vehicle"},
        {"type": "AudioSource", "loop": True, "volume": 0},
        {"type": "EngineSound", "idleClip": "carEngine", "topSpeed": 14, "minPitch": 0.8,
         "maxPitch": 1.25, "volume": 0.25, "audibleDistance": 45},
    ])


OBSTACLES = [("barrier", [2.2, 1.2, 0.7]), ("roadblock", [2.4, 0.82, 0.64])]


def obstacle(n, at, yaw):
    """A barrier or a roadblock across a lane: running into it costs the rider health."""
    kind, size = OBSTACLES[(n - 1) % len(OBSTACLES)]
    return obj("Obstacle%d" % n, at, yaw, components=[
        model(kind),
        {"type": "BoxCollider", "size": size, "center": [0, size[1] / 2, 0], "layer": "World"},
        {"type": "PlayerHealth"},
    ])


def spin_signs(city_roots):
    """Sets the city's spinning signs turning: ObjectRotation on the board ("Spinner") of every
    landmark that has one. Returns how many it found."""
    found = 0

    def walk(o):
        nonlocal found
        for c in o.get("children", []):
            if c["name"] == "Spinner":
                c.setdefault("components", []).append(
                    {"type": "ObjectRotation", "speed": 70, "y": True})
                found += 1
            walk(c)
    for root in city_roots:
        walk(root)
    return found


def decor_sign(n, at, yaw):
    """A NITRO sign of the level's own, its board spinning."""
    return obj("Sign%d" % n, at, yaw, components=[
        model("spin_sign_body", color=[1.4, 1.4, 1.4, 1]),
        {"type": "BoxCollider", "size": [0.5, 4.4, 0.5], "center": [0, 2.2, 0], "layer": "World"},
    ], children=[obj("Spinner", (0, 4.35, 0), components=[
        model("spin_sign_spinner", color=[1.4, 1.4, 1.4, 1]),
        {"type": "ObjectRotation", "speed": 90, "y": True}])])


# ---- aircraft ----

def player_plane(start, yaw, tuning):
    """The player's aircraft: the aircraft kit's flight controller, weapons (wing guns and a
    rocket) and cockpit cameras, driven by the aircraft controls (PlayerController) with the
    camera set-up (PlayerManager); the rider's health (kind player) and the engine's sound."""
    return obj("Player", start, yaw, tag="Player", components=[
        {"type": "Rigidbody", "mass": 1000, "angularDrag": 0},
        {"type": "BoxCollider", "size": [1.3, 1.0, 7.0], "center": [0, 1.5, 0], "layer": "Player"},
        {"type": "BoxCollider", "size": [9.6, 0.35, 1.8], "center": [0, 1.45, 0.6],
         "layer": "Player"},
        {"type": "AircraftController", "cruiseSpeed": tuning["plane_speed"], "minSpeed": 24,
         "maxSpeed": 60, "minAltitude": 12, "maxAltitude": 140,
         "propeller": ref("Player/Main/Player/Propeller")},
        {"type": "WeaponController"},
        {"type": "CockpitIndicator", "cockpitCameras": [ref("Player/Cockpit", "Camera"),
                                                        ref("Player/Tail", "Camera")]},
        {"type": "PlayerController"},
        {"type": "PlayerManager"},
        {"type": "HealthManager", "behaviour": "player", "maxHealth": tuning["health"],
         "healthProgress": ref("Canvas/PlayerHealth/Fill"),
         "smokeParticles": ref("Player/Smoke"), "wreckedPrefab": {"template": "Explosion"}},
        {"type": "AudioSource", "loop": True, "volume": 0},
        {"type": "EngineSound", "idleClip": "planeEngine", "idleBelow": 0, "topSpeed": 60,
         "minPitch": 0.8, "maxPitch": 1.5, "volume": 0.5},
    ], children=[
        obj("Main", children=[
            obj("Player", components=[model("plane_player_body")], children=[
                obj("Propeller", (0, 1.55, 3.35), components=[model("plane_player_propeller")])]),
            obj("Steer")]),
        obj("Muzzle1", (-2.1, 1.43, 2.45)),
        obj("Muzzle2", (2.1, 1.43, 2.45)),
        obj("Cockpit", (0, 2.1, 0.35), components=[
            {"type": "Camera", "fieldOfView": 70, "nearClip": 0.2, "farClip": tuning["far"],
             "clearColor": tuning["sky"], "enabled": False}]),
        obj("Tail", (0, 5, -16), rotation=(10, 0, 0), components=[
            {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": tuning["far"],
             "clearColor": tuning["sky"], "enabled": False}]),
        obj("FarTarget", (0, 1.5, 0)),
        obj("NearTarget", (0, 1.8, 0)),
        obj("Weapons", children=[
            obj("Guns", components=[
                {"type": "AircraftWeapon", "weaponName": "guns",
                 "bullet": {"template": "PlaneBullet"},
                 "muzzles": [ref("Player/Muzzle1"), ref("Player/Muzzle2")],
                 "fireRate": tuning["plane_fire_rate"], "speed": 160, "lifetime": 1.5}]),
            obj("Rockets", components=[
                {"type": "AircraftWeapon", "weaponName": "rockets",
                 "bullet": {"template": "PlaneRocket"}, "muzzles": [ref("Player/Muzzle1")],
                 "fireRate": 1.2, "speed": 90, "lifetime": 2.5}])]),
        dict(obj("Smoke", (0, 1.5, -2.5), active=False), template="Smoke"),
    ])


def enemy_plane(n, route, first_point, at, ahead, tuning):
    """Enemy aircraft n: the kit's flight controller flown by its pilot (EnemyPilot) along the
    air corridor and at the player, a nose gun (ShootingAI), the kit's hit points with the
    death hook EnemyDead, and the enemy health that counts it as a target; both take every
    bullet's ApplyDamage."""
    path = "Enemies/Aircraft/Plane%d" % n
    return obj("Plane%d" % n, at, yaw_between(at, ahead), tag="Enemy", components=[
        {"type": "Rigidbody", "mass": 1000, "angularDrag": 0},
        {"type": "BoxCollider", "size": [1.4, 1.0, 7.6], "center": [0, 1.5, 0.2],
         "layer": "Enemy"},
        {"type": "BoxCollider", "size": [10.0, 0.4, 2.0], "center": [0, 1.9, 0.6],
         "layer": "Enemy"},
        {"type": "AircraftController", "cruiseSpeed": tuning["enemy_plane_speed"],
         "minSpeed": 22, "maxSpeed": 48, "minAltitude": 14, "maxAltitude": 130,
         "maxBank": 30, "turnRate": 8, "propeller": ref(path + "/Propeller")},
        {"type": "AircraftDamage", "hitPoints": tuning["enemy_plane_health"]},
        {"type": "EnemyDead"},
        {"type": "HealthManager", "behaviour": "enemy", "maxHealth": tuning["enemy_plane_health"],
         "healthProgress": ref("Canvas/EnemyBars/Plane%d/Fill" % n),
         "smokeParticles": ref(path + "/Smoke"), "wreckedPrefab": {"template": "Explosion"}},
        {"type": "ShootingAI", "isAlive": True, "attackRate": tuning["plane_attack_rate"],
         "shootDistance": tuning["plane_shoot_distance"], "lookAtDsiatnce": 200,
         "FireSpeed": 6000, "target": ref("Player"), "Gun": ref(path + "/Gun"),
         "bulletSpawn": ref(path + "/Gun/Muzzle"), "bulletPrefab": {"template": "EnemyBullet"},
         "bulletSound": "planeGun"},
        {"type": "EnemyPilot", "route": ref(route), "target": ref("Player"),
         "firstPoint": first_point},
        {"type": "MinimapMarker", "color": [1, 0.2, 0.2, 1], "size": 28, "pinToEdge": True},
        {"type": "AudioSource", "volume": 0.8},
        {"type": "EnemyDown", "sound": "enemyDown", "hideDelay": 0},
    ], children=[
        obj("Body", components=[model("plane_enemy_body")]),
        obj("Propeller", (0, 1.65, 4.05), components=[model("plane_enemy_propeller")]),
        obj("Gun", (0, 3.0, 1.0), children=[obj("Muzzle", (0, 0, 1.0))]),
        dict(obj("Smoke", (0, 1.6, -1), active=False), template="Smoke"),
    ])


# ---- cameras ----

def main_camera(start, yaw, tuning, setup, play):
    """The level controller's object and the chase camera, set behind the rider's start."""
    a = math.radians(yaw)
    back = 14.0 if tuning["flying"] else 6.4
    up = 5.0 if tuning["flying"] else 2.6
    at = (start[0] - math.sin(a) * back, start[1] + up, start[2] - math.cos(a) * back)
    follow = {"type": "CameraFollow", "target": ref("Player/FarTarget"),
              "targetArray": [ref("Player/FarTarget"), ref("Player/NearTarget")]}
    if tuning["flying"]:
        follow.update({"distance": 16, "height": 5, "rotationDamping": 2.5})
    return obj("MainCamera", at, yaw, tag="MainCamera", rotation=(12, yaw, 0), components=[
        {"type": "Camera", "fieldOfView": 62 if not tuning["flying"] else 65, "nearClip": 0.3,
         "farClip": tuning["far"], "clearColor": tuning["sky"]},
        {"type": "AudioSource", "loop": True, "volume": 0.5},
        setup,
        play,
        follow,
    ])


def cameras(tuning):
    """The other cameras: the minimap's rig over the rider, the native ad's camera, and for a
    flying level the aircraft kit's camera manager (the chase camera first; the cockpit views
    are added by PlayerManager)."""
    rig = {"type": "MiniMapCameraFollow", "height": 120, "rotataion": not tuning["flying"],
           "target": ref("Player"), "player": [ref("Player")] * RIDERS}
    out = [
        obj("MinimapRig", components=[rig], children=[
            obj("MinimapCamera", rotation=(90, 0, 0), components=[
                {"type": "Camera", "orthographic": True,
                 "orthographicSize": 110 if tuning["flying"] else 70, "depth": -1,
                 "farClip": 400, "clearColor": [0.05, 0.06, 0.08, 1],
                 "targetTexture": "minimap", "targetWidth": 256, "targetHeight": 256}])]),
        obj("NativeAdCamera", (0, 50, 0), rotation=(90, 0, 0), components=[
            {"type": "Camera", "depth": 5, "viewportRect": [0.75, 0.0, 0.25, 0.25],
             "fieldOfView": 40}]),
    ]
    if tuning["flying"]:
        out.append(obj("FlightCameras", components=[
            {"type": "AircraftCameraManager", "cameras": [ref("MainCamera")]}]))
    return obj("Cameras", children=out)
