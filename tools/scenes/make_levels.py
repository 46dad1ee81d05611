#!/usr/bin/env python3
"""Writes the level scenes (content/scenes/level1.json ... level5.json and the bonus levels'
bonus_level1.json, bonus_level2.json) and the templates they spawn.

Each level is one of the five cities of tools/scenes/city (its Navigation, Sun, City and Routes
roots, as they are) with the level's actors, cameras and interface beside them; what each level
takes from its city, its quota and its balance are in tools/scenes/level/levels.py, the actors
in level/actors.py, the play screen and its panels in level/hud.py. The level scenes' actors and
controls are listed in content/scenes/README.md. Run from the repository root:

    python3 tools/scenes/make_levels.py [--out DIR]

--out DIR writes the scenes and templates into DIR instead (the tests compare them with the
committed ones).
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from level import guns, levels  # noqa: E402
from level.common import BUTTON_ALT, button, call, mesh, model, place, stretch, text, write  # noqa: E402,E501

ROOT = os.path.dirname(os.path.dirname(HERE))
CONTENT = os.path.join(ROOT, "content")


# ---- The story players: the typed dialogue and the picture-and-voice story board ----
# (TextTyping and MissionStory, with the pictures of tools/story/render_story.py and the voice
# lines of tools/voices; kept apart from the level's own layout above.)

# The click of each typed letter (content/audio); None for a silent typewriter.
TYPE_TICK = "typeTick"

# Per level position: its pictures, each with its voice clips as (clip, speaker, line).
STORY_BOARDS = {
    1: [("story/story1_1", [("voiceStory1Cop", "COP", "Where is Mister R B?")]),
        ("story/story1_2", [("voiceStory1Prisoner", "PRISONER",
                             "He is in the city club. Catch him if you can.")])],
    2: [("story/story2_1", [("voiceStory2Cop", "COP", "Mister R B. Finally, you are busted.")])],
    3: [("story/story3_1", [("voiceStory6Cop1", "COP", "Your brother is involved in drug dealing?"),
                            ("voiceStory6Rb1", "MR. RB", "Yes.")]),
        ("story/story3_2", [("voiceStory6Cop2", "COP", "Where is he?"),
                            ("voiceStory6Rb2", "MR. RB",
                             "You can find him at the countryside sea port.")])],
    4: [("story/story4_1", [("voiceStory9Dispatch", "DISPATCH",
                             "Dispatch to all units. Mister R B's brother is arrested.")]),
        ("story/story4_2", [("voiceStory16Cop1", "COP", "Who is involved in explosives smuggling?"),
                            ("voiceStory16Rb1", "MR. RB", "Doctor Jay.")])],
    5: [("story/story5_1", [("voiceStory16Cop2", "COP", "Where can we find him?")]),
        ("story/story5_2", [("voiceStory16Rb2", "MR. RB", "The main city building.")])],
}
SPEAKER_COLORS = {"COP": [0.55, 0.78, 1, 1], "PRISONER": [1, 0.6, 0.35, 1],
                  "MR. RB": [1, 0.42, 0.42, 1], "DISPATCH": [0.55, 1, 0.6, 1]}


def story_caption(name, speaker, line):
    return {"name": name, "active": False, "components": [
        place((0.5, 0), (0, 24), (1200, 104), (0.5, 0)),
        {"type": "Image", "sprite": "ui/plate_1300x110", "color": [0.02, 0.02, 0.05, 0.86],
         "raycastTarget": False}],
        "children": [
            text("Speaker", speaker, pos=(36, 0), size=(230, 90), font=30, anchor=(0, 0.5),
                 pivot=(0, 0.5), color=SPEAKER_COLORS[speaker], align="MiddleLeft"),
            text("Line", line, pos=(270, 2), size=(900, 96), font=38, anchor=(0, 0.5),
                 pivot=(0, 0.5), align="MiddleLeft"),
        ]}


def story_board(position):
    path = "StoryCanvas/Story%d" % position
    pictures = STORY_BOARDS[position]
    board = {"type": "MissionStory", "MainCamera": {"ref": "MainCamera"},
             "Images": [{"ref": "%s/Picture%d" % (path, i + 1)} for i in range(len(pictures))]}
    children = []
    for i, (sprite, clips) in enumerate(pictures):
        board["audioClip%d" % (i + 1)] = [c[0] for c in clips]
        board["text%d" % (i + 1)] = [{"ref": "%s/Picture%d/Caption%d" % (path, i + 1, j + 1)}
                                     for j in range(len(clips))]
        children.append({"name": "Picture%d" % (i + 1), "active": i == 0, "components": [
            place((0.5, 0.5), (0, 20), (1280, 720)),
            {"type": "Image", "sprite": sprite, "raycastTarget": False}],
            "children": [story_caption("Caption%d" % (j + 1), c[1], c[2])
                         for j, c in enumerate(clips)]})
    skip = button("Skip", "SKIP", [call("SkipBtn", target=path, component="MissionStory")],
                  pos=(-40, -20), size=(240, 80), color=BUTTON_ALT, anchor=(1, 1),
                  pivot=(1, 1), font=34)
    skip["components"][1]["sprite"] = "ui/plate_240x80"
    skip["components"].append({"type": "ButtonShortcut", "keys": ["Escape", "Space"]})
    children.append(skip)
    # The board covers the level until it ends, so nothing under it takes a press.
    return {"name": "Story%d" % position, "active": False, "components": [
        stretch(), {"type": "Image", "color": [0.02, 0.02, 0.04, 1]},
        {"type": "AudioSource", "volume": 1.0}, board], "children": children}


def story():
    typing = {"type": "TextTyping", "StoryText": "",
              "StoryBoard": {"ref": "StoryCanvas/Typing/Text"}}
    if TYPE_TICK:
        typing["clip"] = TYPE_TICK
    # Centred under the top bars (time, targets, the gangsters' health), between the minimap
    # and the top-right buttons, and above every control of either hand's layout: the story
    # types out in the first seconds of play, when the rider already needs the drift and brake
    # pedals and the health bar.
    panel = {"name": "Typing", "components": [
        place((0.5, 1), (0, -196), (940, 170), (0.5, 1)),
        {"type": "Image", "sprite": "ui/plate_940x170", "color": [0.04, 0.05, 0.1, 0.9],
         "raycastTarget": False},
        {"type": "AudioSource", "volume": 0.6}, typing],
        "children": [
            {"name": "Text", "active": False, "components": [
                place((0, 0), (0, 0), (-90, -36), anchor_max=(1, 1)),
                {"type": "Text", "text": "", "fontSize": 28, "alignment": "MiddleLeft",
                 "color": [0.95, 0.95, 0.9, 1]}]},
            button("Close", "x", [call("Skip", target="StoryCanvas/Typing",
                                       component="TextTyping")],
                   pos=(-16, -16), size=(64, 64), color=BUTTON_ALT, anchor=(1, 1),
                   pivot=(1, 1), font=34),
        ]}
    panel["children"][1]["components"][1]["sprite"] = "ui/round"
    boards = [story_board(k) for k in sorted(STORY_BOARDS)]
    return {"name": "StoryCanvas", "components": [
        {"type": "Canvas", "sortOrder": 20},
        {"type": "StoryBoardPicker",
         "boards": [{"ref": "StoryCanvas/Story%d" % k} for k in sorted(STORY_BOARDS)]}],
        "children": boards + [panel]}



def bullet(name, comment, damage_player, damage_enemy, impact, color, length, radius=0.1):
    return {"name": name, "tag": "Bullet", "comment": comment, "components": [
        {"type": "Rigidbody", "mass": 0.05, "useGravity": False, "drag": 0, "angularDrag": 0,
         "interpolate": True, "continuousCollision": True},
        {"type": "SphereCollider", "radius": radius, "layer": "Bullet"},
        {"type": "BulletScript", "palyerDamage": damage_player, "enemyDamage": damage_enemy,
         "hitExplosionPrefab": {"template": impact}}],
        "children": [
            {"name": "Tracer", "scale": [0.14, 0.14, length], "components": [
                mesh("sphere", color, castShadows=False, receiveShadows=False)]},
            {"name": "Glow", "components": [{
                "type": "ParticleEmitter", "rateOverTime": 30, "startLifetime": [0.08, 0.08],
                "startSpeed": [0, 0], "startSize": [0.7, 0.8],
                "colorOverLifetime": [[0] + color[:3] + [0.9], [1] + color[:3] + [0]],
                "shape": "Point", "maxParticles": 3, "simulationSpace": "Local",
                "blending": "Additive", "texture": "fx/glow"}]}]}


def gangster_bullet():
    """The gangster gunners' heavier round: the EnemyBullet's look with its own damage."""
    with open(os.path.join(CONTENT, "templates", "EnemyBullet.json")) as f:
        doc = json.load(f)
    doc["name"] = "GangsterBullet"
    doc["comment"] = ("A round of a gangster car's machine gun (the EnemyBullet's tracer, glow and "
                      "sparks), heavier than a gunman's pistol: it hurts only the rider.")
    for c in doc["components"]:
        if c["type"] == "BulletScript":
            c["palyerDamage"] = levels.BALANCE["gunner_damage"]
    return doc


TEMPLATES = {
    "CarWreck": {"name": "CarWreck", "tag": "Wreck",
                 "comment": "A burnt-out car left where an enemy car died, still burning.",
                 "components": [model("wrecked_car")],
                 "children": [{"name": "Flames", "position": [0, 0.6, 0], "template": "Fire"}]},
    "BikeWreck": {"name": "BikeWreck", "tag": "Wreck",
                  "comment": "The rider's bike on its side where the rider went down, smoking.",
                  "components": [model("wrecked_bike")],
                  "children": [{"name": "Smoke", "position": [0, 0.5, 0], "template": "Smoke"}]},
    "GunmanDown": {"name": "GunmanDown", "tag": "Wreck",
                   "comment": "A gunman knocked flat where he stood; gone after a while.",
                   "rotation": [-90, 0, 0], "position": [0, 0.25, 0],
                   "components": [model("gunman", color=[0.7, 0.7, 0.7, 1]),
                                  {"type": "ParticleEmitter", "loop": False, "duration": 0.1,
                                   "rateOverTime": 0, "bursts": [[0, 8]],
                                   "startLifetime": [0.6, 1.0], "startSpeed": [0.5, 1.5],
                                   "startSize": [0.5, 0.8], "colorOverLifetime": [
                                       [0, 0.6, 0.58, 0.55, 0.6], [1, 0.6, 0.58, 0.55, 0]],
                                   "shape": "Sphere", "shapeRadius": 0.3, "maxParticles": 8,
                                   "texture": "fx/smoke", "textureSheet": [2, 2]}]},
    "PlaneBullet": bullet("PlaneBullet", "A round of the player's wing guns: hurts only enemies.",
                          0, 10, "ImpactSparks", [1, 0.95, 0.5, 1], 0.9, radius=0.3),
    "PlaneRocket": bullet("PlaneRocket", "The player's rocket: slow, heavy, a blast where it lands.",
                          0, 35, "HitExplosion", [1, 0.5, 0.2, 1], 1.2, radius=0.25),
}


def main(argv):
    out_scenes = os.path.join(CONTENT, "scenes")
    out_templates = os.path.join(CONTENT, "templates")
    if "--out" in argv:
        i = argv.index("--out")
        if i + 1 >= len(argv):
            print("make_levels: --out needs a folder", file=sys.stderr)
            return 2
        out_scenes = out_templates = argv[i + 1]
        os.makedirs(out_scenes, exist_ok=True)
    built = []
    for tuning in levels.LEVELS:
        doc, info = levels.build(tuning, story())
        problem = check(tuning["file"], doc)
        if problem:
            print("make_levels: " + problem, file=sys.stderr)
            return 2
        write(os.path.join(out_scenes, tuning["file"] + ".json"), doc)
        built.append((tuning, doc))
        print("%s: %s, city %d, %d objects (the city's %d)" % (
            tuning["file"], tuning["title"], tuning["city"], count(doc["objects"]),
            info["district"].info["objects"]))
    with open(os.path.join(out_scenes, "README.md"), "w") as f:
        f.write(readme(built))
    TEMPLATES["GangsterBullet"] = gangster_bullet()
    TEMPLATES.update(guns.templates())
    for name, doc in TEMPLATES.items():
        write(os.path.join(out_templates, name + ".json"), doc)
    return 0


# ---- content/scenes/README.md: each level's actors and controls, read off the scenes ----

def find(objects, path):
    name, _, rest = path.partition("/")
    for o in objects:
        if o.get("name") == name:
            return find(o.get("children", []), rest) if rest else o
    return None


def children(objects, path):
    o = find(objects, path)
    return [c["name"] for c in o.get("children", [])] if o else []


def has(o, component):
    return o is not None and any(c["type"] == component for c in o.get("components", []))


def calls(bindings):
    out = []
    for b in bindings or []:
        arg = " %s" % json.dumps(b["argument"]) if "argument" in b else ""
        out.append("`%s` %s.%s%s" % (b["target"]["ref"], b["component"], b["operation"], arg))
    return out


def control_lines(objects, root):
    lines = []
    for c in find(objects, root).get("children", []):
        comps = {k["type"]: k for k in c.get("components", [])}
        what = []
        if "PressBinding" in comps:
            pb = comps["PressBinding"]
            for key, label in (("onPointerDown", "pressed"), ("onPointerUp", "let go"),
                               ("whileHeld", "every frame held")):
                if calls(pb.get(key)):
                    what.append("%s: %s" % (label, ", ".join(calls(pb.get(key)))))
        if "Button" in comps and calls(comps["Button"].get("onClick")):
            what.append("click: " + ", ".join(calls(comps["Button"]["onClick"])))
        if "GestureJoystick" in comps:
            what.append("on-screen joystick \"%s\" (JoystickEvent drives the rider's lean)"
                        % comps["GestureJoystick"].get("joystickName", c["name"]))
        if "ControlKeys" in comps:
            what.append("keys " + ", ".join(comps["ControlKeys"]["keys"]))
        if what:
            lines.append("  - `%s/%s`: %s" % (root, c["name"], "; ".join(what)))
    return lines


def readme(built):
    out = ["# Level scenes", "",
           "Written by `tools/scenes/make_levels.py` with the scenes themselves; edit the script,",
           "not this file. Paths are names joined by `/` from a root object, as play scripts and",
           "`expect`/`send` lines take them. Every level scene has the level controller on",
           "`MainCamera` (GameSetup, GamePlay with the quota, CameraFollow, the chase camera),",
           "the panels under `Canvas` (Briefing, Pause, TimeUp, GameOver, Success, HowToPlay,",
           "Loading) and the story boards under `StoryCanvas`. Damage reaches an enemy through",
           "`ApplyDamage` sent to its damageable part (the object tagged \"Enemy\" with the",
           "HealthManager), never to the car.", ""]
    for tuning, doc in built:
        o = doc["objects"]
        scene = {"bonus_level1": "Level1", "bonus_level2": "Level2"}.get(tuning["file"],
                                                                        tuning["file"])
        out.append("## %s: %s" % (scene, tuning["title"]))
        out.append("")
        quota = [c for c in find(o, "MainCamera")["components"] if c["type"] == "LevelQuota"][0]
        out.append("File `content/scenes/%s.json`, city %d. Quota %d in mission 1, %d more in "
                   "each later mission, at most %d (LevelQuota). %s" % (
                       tuning["file"], tuning["city"], tuning["quota"], quota["perMission"],
                       quota["most"], tuning["goal"]))
        if tuning.get("twist"):
            out.append("")
            out.append("Twist: " + tuning["twist"])
        out.append("")
        flying = has(find(o, "Player"), "AircraftController")
        if flying:
            out.append("- rider: `Player` (tagged \"Player\"; the aircraft: AircraftController, "
                       "PlayerController, PlayerManager, its HealthManager)")
        else:
            out.append("- rider: `Player` (tagged \"Player\": MotorbikeController, HealthManager, "
                       "DamageHandler), ramming trigger `Player/HitCheck`, figure "
                       "`Player/Main/Player`, bars `Player/Main/Steer`")
            out.append("- robot: `Robot` (RobotPlay, RobotFollow), muzzles " +
                       ", ".join("`Robot/%s`" % m for m in children(o, "Robot")))
        for car in children(o, "Enemies"):
            path = "Enemies/" + car
            if car.startswith("GangsterCar"):
                out.append("- gangster car `%s` (tagged \"EnemyCar\": CarAIController, "
                           "CarDestruction): gunner and damageable part `%s/Gunner` (ShootingAI, "
                           "HealthManager, MinimapMarker), gun `%s/Gunner/ChassisJoint(Clone)/Gun`"
                           % (path, path, path))
        for group, label in (("Enemies/Gunmen", "gunman (EnemyAI, NavMeshMovement, ShootingAI, "
                                                "HealthManager)"),
                             ("Enemies/Aircraft", "enemy aircraft (EnemyPilot, ShootingAI, "
                                                  "HealthManager, death hook EnemyDead)"),
                             ("Traffic", "traffic car (CarsWaypoint)"),
                             ("Obstacles", "obstacle (PlayerHealth: 25 off the rider a contact)"),
                             ("Decor", "decoration (a spinning sign SignN: ObjectRotation on "
                                       "its Spinner; a street camera CctvN: LookAt on its Head, "
                                       "after the rider)")):
            names = children(o, group)
            if names:
                out.append("- %s: %s" % (label, ", ".join("`%s/%s`" % (group, n) for n in names)))
        if find(o, "Enemies/Prisoner"):
            out.append("- scripted walker `Enemies/Prisoner` (MoveTowards; reaching "
                       "`Routes/Walker`'s end wins), the van `Enemies/PoliceVan`")
        out.append("- cameras: `MainCamera` (chase, CameraFollow with two views), "
                   "`Cameras/MinimapRig` (MiniMapCameraFollow) with `Cameras/MinimapRig/"
                   "MinimapCamera`, `Cameras/NativeAdCamera`; the minimap `Canvas/Minimap`")
        root = "Canvas/FlightControls" if flying else "Canvas/RiderControls"
        out.append("- on-screen controls `%s`:" % root)
        out += control_lines(o, root)
        out.append("")
    return "\n".join(out)


# ---- checks: what would make a level unplayable, said in one line before anything is written ----

ROUTE_FIELDS = ("path", "PathNo", "route", "MovingPoints")


def walk_objects(objects, prefix=""):
    for o in objects:
        path = prefix + o.get("name", o.get("template", "?"))
        yield path, o
        yield from walk_objects(o.get("children", []), path + "/")


def check(name, doc):
    """The problems of a level scene that the bot could not win or the game would trip on: a
    gunner without a target, a route or patrol with no way-points, a rider without a figure to
    wear the chosen skin. Returns one line for the first one found, or None."""
    objects = doc["objects"]
    for path, o in walk_objects(objects):
        for c in o.get("components", []):
            kind = c["type"]
            if kind == "ShootingAI" and c.get("isAlive"):  # a silent one aims at nothing
                target = c.get("target", {}).get("ref")
                if not target or find(objects, target) is None:
                    return "%s: %s: ShootingAI has no target (%s)" % (name, path,
                                                                     target or "none set")
            for field in ROUTE_FIELDS:
                if field in c and isinstance(c[field], dict) and "ref" in c[field]:
                    route = find(objects, c[field]["ref"])
                    if route is None or len(route.get("children", [])) < 2:
                        return "%s: %s: %s.%s %s has no way-points" % (
                            name, path, kind, field, c[field]["ref"])
            if kind == "NavMeshMovement" and not c.get("targertArray"):
                return "%s: %s: NavMeshMovement has no way-points" % (name, path)
            if kind == "ChosenRider":
                for k, r in enumerate(c.get("riders", [])):
                    figure = find(objects, r["ref"])
                    if figure is None or not has(figure, "MeshRenderer"):
                        return "%s: %s: rider %d has no model (%s)" % (name, path, k, r["ref"])
            if kind == "GameSetup":
                riders = find(objects, "Player/Main/Player")
                if riders is not None and len(c.get("playerTextures", [])) < len(
                        riders.get("children", [])):
                    return "%s: %s: fewer rider skins than riders" % (name, path)
    return None


def count(objects):
    return sum(1 + count(o.get("children", [])) for o in objects)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
