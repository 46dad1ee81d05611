"""The level scenes: which city each plays in, which of the city's routes its actors take, its
quota, music and balance, and the assembly of the scene from the city's roots and the actors,
grouped as in an editor's outline:

    Navigation, Sun, City, Routes      the city (tools/scenes/city), as it is
    MainCamera                         the level controller and the chase camera
    Cameras                            the minimap's rig, the native ad's camera (and the
                                       aircraft's camera manager)
    Player, Robot                      the rider on the motorbike, the robot beside it (or the
                                       player's aircraft)
    Enemies/GangsterCarN/Gunner        gangster cars and their gunners
    Enemies/Gunmen/GunmanN             gunmen on foot
    Enemies/Aircraft/PlaneN            enemy aircraft
    Enemies/Prisoner                   the walker whose arrival wins level 2
    Traffic/CarN                       civilian cars
    Obstacles/ObstacleN                barriers and roadblocks
    Decor/SignN                        spinning signs
    Canvas, StoryCanvas                the play screen, the controls, the panels; the stories
    LogSettings, FireBaseAnalyticsManager, AdService   the services
"""
import copy
import math
import os
import sys

from . import actors
from .common import mesh, obj, ref, yaw_between
from .hud import canvas, controls_path, play_objects

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from city import districts  # noqa: E402

# What every level starts from; each level changes what it needs.
BALANCE = {
    "health": 100,
    # Gangster cars: cruising speed (m/s), the gunner's health, its pause between shots for the
    # levels that keep the scene's value (1 to 3, and above 20; the others take the fire-rate
    # table), how near the rider must be for it to fire, the bullet's launch factor (5000 is
    # 100 m/s) and what ramming the rider costs.
    "car_speed": 10,
    "car_health": 120,
    "attack_rate": 1.5,
    "shoot_distance": 30,
    # What a gunner's round (the GangsterBullet template) takes off the rider; a gunman's pistol
    # fires the lighter EnemyBullet.
    "gunner_damage": 4,
    "enemy_fire_speed": 5000,
    "ram_damage": 8,
    # Gunmen on foot: where they stop to watch and where they shoot (metres), their health.
    "gunman_look": 28,
    "gunman_range": 18,
    "gunman_health": 30,
    "traffic_speed": 7,
    # The robot: seconds between volleys, its bolts' launch factor (4000 is 80 m/s) and how far
    # it aims.
    "robot_rate": 0.4,
    "robot_fire_speed": 4000,
    "robot_range": 45,
    # How far to either side of the rider's heading (degrees) the robot turns to aim: wide, so
    # a rider who gets in close beside a gunman is not left circling him.
    "robot_aim_angle": 80,
    # The aircraft.
    "plane_speed": 38,
    "plane_fire_rate": 8,
    "enemy_plane_speed": 30,
    "enemy_plane_health": 40,
    "plane_attack_rate": 1.6,
    "plane_shoot_distance": 110,
}

BIKE_HOW = ("Hold GAS (W) to ride, steer with < and > (A, D), BRAKE (S) to slow down.\n"
            "Hold FIRE (F) near a gangster: your robot shoots what it sees ahead.\n"
            "Red marks on the map are gangster cars, orange ones gunmen on foot.\n"
            "Keep off the barriers and away from the gunners' fire.")
FLY_HOW = ("Steer with the flight stick (arrow keys): push to dive, pull to climb.\n"
           "Hold FIRE (F) with an enemy ahead; WEAPON (Q) switches to the rockets.\n"
           "Red marks on the map are the enemy aircraft.")

LEVELS = [
    {"file": "level1", "city": 1, "title": "The club district", "music": "city1Music",
     "quota": 5, "gangsters": [1, 3, 4], "gunmen": [2, 3, 4, 5],
     "traffic": [1, 2, 3, 4, 5, 6],
     # The first city's gunners reach further: a rider who chases them without firing back
     # is shot off the bike well before the clock runs out.
     "balance": {"shoot_distance": 36},
     "goal": "Stop the gangsters (TARGETS says how many more): 3 cars with gunners, gunmen on foot."},
    {"file": "level2", "city": 2, "title": "Downtown: the arrest", "music": "city2Music",
     "quota": 5, "gangsters": [1, 3, 4], "gunmen": [1, 2, 3, 4, 6], "traffic": [1, 2, 3, 5, 6],
     "walker": True,
     "goal": "Hold them off until the prisoner is in the van, or stop as many as TARGETS says."},
    {"file": "level3", "city": 3, "title": "The docks", "music": "city3Music",
     "quota": 5, "gangsters": [1, 2, 3, 4], "gunmen": [1, 2, 3, 4], "traffic": [1, 2, 3, 4, 5],
     "goal": "Stop the gangsters on the quays (TARGETS says how many more)."},
    {"file": "level4", "city": 4, "title": "The industrial zone", "music": "city4Music",
     "quota": 5, "gangsters": [1, 2, 3, 4], "gunmen": [1, 2, 3], "traffic": [1, 3, 4, 5],
     # Four gangster cars in tight streets, meeting the rider head on round the factories: at the
     # last missions' fire rates they are lighter armoured and must come nearer to hit.
     "balance": {"car_health": 90, "shoot_distance": 26},
     "goal": "Stop the gangsters among the factories (TARGETS says how many more)."},
    {"file": "level5", "city": 5, "title": "The main city tower", "music": "city5Music",
     "quota": 3, "flying": True, "planes": [4, 8, 12, 16], "traffic": [1, 2, 3, 4, 5, 6],
     # A slower aircraft turns tighter onto an enemy's tail, and three hits bring one down.
     "balance": {"enemy_plane_health": 30, "plane_speed": 34},
     "goal": "Shoot down the enemy aircraft round the tower (TARGETS says how many more)."},
    # The bonus levels (scenes "Level1" and "Level2"), each with its own twist.
    {"file": "bonus_level1", "city": 4, "title": "Bonus: the convoy", "music": "city4Music",
     "quota": 4, "convoy": {"route": 1, "cars": 4, "gap": 16}, "gunmen": [], "traffic": [1, 3],
     "balance": {"car_speed": 12, "car_health": 80},
     "twist": "the four gangster cars drive nose to tail along one route through the "
              "factories, faster than anywhere else and lighter armoured: catch the convoy "
              "and take it apart car by car (no gunmen on foot).",
     "goal": "A convoy of four gangster cars, nose to tail: stop all 4."},
    {"file": "bonus_level2", "city": 2, "title": "Bonus: the square", "music": "city2Music",
     "quota": 5, "gangsters": [], "gunmen": [1, 2, 3, 4, 5, 6], "traffic": [1, 5, 6],
     "balance": {"gunman_health": 30},
     "twist": "no gangster cars at all: gunmen on foot hold the streets round the square, "
              "with a roadblock at every spot the city has for one.",
     "goal": "Gunmen on foot all over downtown, behind roadblocks: stop 5 of them."},
]


def segment_distance(p, a, b):
    ax, az, bx, bz, px, pz = a[0], a[2], b[0], b[2], p[0], p[2]
    dx, dz = bx - ax, bz - az
    length2 = dx * dx + dz * dz
    t = 0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / length2))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))


def near_route(p, points, within):
    return any(segment_distance(p, points[i], points[i + 1]) < within
               for i in range(len(points) - 1))


def first_away(points, start, distance):
    """The first way-point at least `distance` metres from `start` (the rider's start), so no
    car is set down on top of the rider."""
    for i, q in enumerate(points):
        if math.dist((q[0], q[2]), (start[0], start[2])) >= distance:
            return i
    return 0


def behind_on_route(points, index, distance):
    """The point `distance` metres back along the looped route from way-point `index`, and the
    way-point after it (where a car set down there heads)."""
    i = index % len(points)
    if distance <= 0:
        return points[i], points[(i + 1) % len(points)]
    left = distance
    for _ in range(2 * len(points)):
        prev = (i - 1) % len(points)
        leg = math.dist(points[prev], points[i])
        if leg > 0 and left <= leg:
            t = left / leg
            at = tuple(points[i][k] + (points[prev][k] - points[i][k]) * t for k in range(3))
            return at, points[i]
        left -= leg  # a leg of no length (a loop that repeats its first point) is passed over
        i = prev
    raise ValueError("a route too short for a convoy")


def cctv(n, at):
    """A street camera on a pole by a gunman's post, its head turning after the rider wherever
    the rider goes (LookAt): the gang is watching."""
    return obj("Cctv%d" % n, at, children=[
        obj("Pole", (0, 1.8, 0), scale=(0.12, 3.6, 0.12),
            components=[mesh("box", [0.35, 0.36, 0.4, 1])]),
        obj("Head", (0, 3.75, 0), components=[
            {"type": "LookAt", "player": ref("Player")}], children=[
            obj("Body", (0, 0, 0.1), scale=(0.28, 0.24, 0.5),
                components=[mesh("box", [0.85, 0.86, 0.88, 1])]),
            obj("Lens", (0, 0, 0.37), scale=(0.14, 0.14, 0.06),
                components=[mesh("box", [1.6, 0.15, 0.1, 1], castShadows=False)]),
        ]),
    ])


def setup(tuning, start, controls):
    return {
        "type": "GameSetup",
        "howToPlay": ref("Canvas/HowToPlay"),
        "loading": ref("Canvas/Loading"),
        "successDialogue": ref("Canvas/Success"),
        "timeUpDialogue": ref("Canvas/TimeUp"),
        "missionStatementDialogue": ref("Canvas/Briefing"),
        "pauseButton": ref(controls + "/Pause"),
        "pauseDialogue": ref("Canvas/Pause"),
        "crashDialogue": ref("Canvas/Crash"),
        "gameOverDialogue": ref("Canvas/GameOver"),
        "nativeAdPanel": ref("Canvas/NativeAd"),
        "GamePlayObjects": play_objects(tuning),
        "nativeAdCamera": ref("Cameras/NativeAdCamera"),
        "targetText": ref("Canvas/Targets/Count"),
        "motivationText": ref("Canvas/Success/Motivation"),
        "cashText": [ref("Canvas/Coins/Count"), ref("Canvas/Success/Coins")],
        "maxTime": 100,
        "timeProgressBar": ref("Canvas/TimeBar/Fill"),
        "swipeSprite": ref("Canvas/SwipeHint"),
        "levelNoText": ref("Canvas/Briefing/Title"),
        "missionStatement": ref("Canvas/Briefing/Mission"),
        "music": tuning["music"],
        "playerTextures": ["skins/rider_%d" % k for k in range(1, actors.RIDERS + 1)],
        "playerMaterial": "RiderSkin",
        "player": ref("Player"),
        "rewardedVideoBtn": [ref("Canvas/TimeUp/Revive"), ref("Canvas/GameOver/Revive")],
    }


def build(tuning, story):
    """The scene document of one level; `story` is the StoryCanvas of make_levels.py."""
    tuning = dict(tuning)
    tuning.setdefault("flying", False)
    bal = dict(BALANCE)
    bal.update(tuning.get("balance", {}))
    d = districts.build(tuning["city"])
    bal["sky"] = list(d.info["sky"]) + [1]
    bal["far"] = d.info["fogEnd"] + 30
    bal["flying"] = tuning["flying"]
    city_roots = copy.deepcopy(d.roots)
    actors.spin_signs(city_roots)
    start, yaw = d.place("Routes/RiderStart")

    enemies = []
    bars = []
    hidden = []
    gangster_routes = []
    for n, g in enumerate(tuning.get("gangsters", []), 1):
        route = "Routes/Gangster%d" % g
        points = d.points(route)
        gangster_routes.append(points)
        enemies.append(actors.gangster_car(n, route, points, bal,
                                           first_away(points, start, 60)))
        bars.append(("Car%d" % n, "CAR %d" % n))
    if tuning.get("convoy"):
        convoy = tuning["convoy"]
        route = "Routes/Gangster%d" % convoy["route"]
        points = d.points(route)
        gangster_routes.append(points)
        lead = first_away(points, start, 60)
        for n in range(1, convoy["cars"] + 1):
            # Each car the gap behind the one in front, on the route, facing along it (the car
            # driver joins the route on the leg it is set down on).
            at, ahead = behind_on_route(points, lead, (n - 1) * convoy["gap"])
            enemies.append(actors.gangster_car(n, route, [at, ahead], bal, 0))
            bars.append(("Car%d" % n, "CAR %d" % n))
    gunmen = []
    for post in tuning.get("gunmen", []):
        path = "Routes/Gunmen/Post%d" % post
        points = d.points(path)
        # A gunman who can see the rider's start would shoot before the rider has moved.
        if min(math.dist((p[0], p[2]), (start[0], start[2])) for p in points) < 45:
            continue
        n = len(gunmen) + 1
        gunmen.append(actors.gunman(n, path, points, bal, thug=n % 2 == 0))
        hidden.append("Gunman%d" % n)
    if gunmen:
        enemies.append(obj("Gunmen", children=gunmen))
    planes = []
    if tuning["flying"]:
        flight = d.points("Routes/Flight")
        for n, first in enumerate(tuning["planes"], 1):
            at = flight[first % len(flight)]
            ahead = flight[(first + 1) % len(flight)]
            planes.append(actors.enemy_plane(n, "Routes/Flight", (first + 1) % len(flight), at,
                                             ahead, bal))
            bars.append(("Plane%d" % n, "PLANE %d" % n))
        enemies.append(obj("Aircraft", children=planes))
    play_extra = []
    if tuning.get("walker"):
        walk = d.points("Routes/Walker")
        van, van_yaw = d.place("Routes/WalkerVan")
        enemies.append(obj("Prisoner", walk[0], yaw_between(walk[0], walk[1]), components=[
            actors.model("gunman_thug", color=[0.9, 0.75, 0.5, 1]),
            {"type": "ClipAnimation", "source": "model:gunman_thug.glb",
             "playAutomatically": "walk"},
            {"type": "MoveTowards", "MovingPoints": ref("Routes/Walker"), "moveSpeed": 0.5,
             "damping": 4, "isMove": False},
            {"type": "MinimapMarker", "color": [0.3, 0.8, 1, 1], "size": 20}]))
        enemies.append(obj("PoliceVan", van, van_yaw, components=[
            actors.model("van", color=[0.75, 0.8, 1.0, 1]),
            {"type": "BoxCollider", "size": [2.0, 2.1, 5.0], "center": [0, 1.1, 0],
             "layer": "World"}]))
        play_extra.append({"target": ref("Enemies/Prisoner"), "component": "MoveTowards",
                           "operation": "StartMove"})

    traffic = []
    for n, t in enumerate(tuning.get("traffic", []), 1):
        route = "Routes/Traffic%d" % t
        points = d.points(route)
        traffic.append(actors.traffic_car(n, route, points, bal))

    obstacles = []
    if not tuning["flying"]:
        spots = d.find("Routes/Obstacles")["children"]
        for s in spots:
            at, syaw = d.place("Routes/Obstacles/" + s["name"])
            # A barrier on a gangster's lane would hold its car up at every lap; one right in
            # front of the rider's start would be a trap rather than an obstacle.
            if any(near_route(at, pts, 9.0) for pts in gangster_routes):
                continue
            if math.dist((at[0], at[2]), (start[0], start[2])) < 25:
                continue
            obstacles.append(actors.obstacle(len(obstacles) + 1, at, syaw))

    decor = []
    if not tuning["flying"]:
        posts = tuning.get("gunmen", [])[:2] or [1, 2]
        for n, post in enumerate(posts, 1):
            pts = d.points("Routes/Gunmen/Post%d" % post)
            a, b = pts[0], pts[1]
            length = math.dist(a, b) or 1
            at = (a[0] - (b[0] - a[0]) / length * 2.5, 0, a[2] - (b[2] - a[2]) / length * 2.5)
            decor.append(actors.decor_sign(n, at, n * 40))
            decor.append(cctv(n, (at[0] + 1.5, 0, at[2] + 1.5)))

    tuning["bars"] = bars
    tuning["hidden_bars"] = hidden
    tuning["play_extra"] = play_extra
    tuning["hint"] = ("Shoot them down before the time runs out!" if tuning["flying"]
                    else "Catch the gangsters before the time runs out!")
    tuning["how"] = FLY_HOW if tuning["flying"] else BIKE_HOW
    tuning["wrecked"] = "Your aircraft is down." if tuning["flying"] else "Your bike is wrecked."
    controls = controls_path(tuning)
    play = {"type": "GamePlay", "maxTarget": tuning["quota"]}
    objects = list(city_roots)
    camera = actors.main_camera(start, yaw, bal, setup(tuning, start, controls), play)
    # The same scene asks for one target more in each later mission, up to all it has in the
    # air and all but one in the streets (one to spare: a gunman hard to find in a side street
    # does not hold the level up).
    targets = len(tuning.get("gangsters", [])) + len(gunmen) + len(planes) + (
        tuning["convoy"]["cars"] if tuning.get("convoy") else 0)
    if not tuning["flying"]:
        targets = max(tuning["quota"], targets - 1)
    camera["components"].append({"type": "LevelQuota", "perMission": tuning.get("per_mission", 1),
                                 "most": targets})
    objects.append(camera)
    objects.append(actors.cameras(bal))
    if tuning["flying"]:
        flight = d.points("Routes/Flight")
        objects.append(actors.player_plane(flight[0], yaw_between(flight[0], flight[1]), bal))
    else:
        objects.append(actors.rider(start, yaw, bal["health"]))
        objects.append(actors.robot(start, yaw, bal))
    objects.append(obj("Enemies", children=enemies))
    if traffic:
        objects.append(obj("Traffic", children=traffic))
    if obstacles:
        objects.append(obj("Obstacles", children=obstacles))
    if decor:
        objects.append(obj("Decor", children=decor))
    objects.append(canvas(tuning))
    objects.append(story)
    objects += [
        {"name": "LogSettings", "components": [{"type": "LogSettings", "isActive": True}]},
        {"name": "FireBaseAnalyticsManager", "keepAcrossScenes": True,
         "components": [{"type": "FireBaseAnalyticsManager", "IsLogEnabled": False}]},
        {"name": "AdService", "keepAcrossScenes": True, "components": [{"type": "AdService"}]},
    ]
    doc = {"comment": "%s (level scene %s, city %d). Written by tools/scenes/make_levels.py; "
                      "edit the script, not this file." % (tuning["title"], tuning["file"],
                                                          tuning["city"]),
           "objects": objects}
    return doc, {"tuning": tuning, "district": d, "balance": bal, "traffic": len(traffic),
                 "obstacles": len(obstacles), "gunmen": len(gunmen), "planes": len(planes)}
