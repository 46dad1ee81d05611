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
    panel = {"name": "Typing", "components": [
        place((0.5, 0), (0, 15), (1500, 180), (0.5, 0)),
        {"type": "Image", "sprite": "ui/plate_1500x180", "color": [0.04, 0.05, 0.1, 0.9],
         "raycastTarget": False},
        {"type": "AudioSource", "volume": 0.6}, typing],
        "children": [
            {"name": "Text", "active": False, "components": [
                place((0, 0), (0, 0), (-90, -36), anchor_max=(1, 1)),
                {"type": "Text", "text": "", "fontSize": 32, "alignment": "MiddleLeft",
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
    for spec in levels.LEVELS:
        doc, info = levels.build(spec, story())
        write(os.path.join(out_scenes, spec["file"] + ".json"), doc)
        print("%s: %s, city %d, %d objects (the city's %d)" % (
            spec["file"], spec["title"], spec["city"], count(doc["objects"]),
            info["district"].info["objects"]))
    TEMPLATES["GangsterBullet"] = gangster_bullet()
    TEMPLATES.update(guns.templates())
    for name, doc in TEMPLATES.items():
        write(os.path.join(out_templates, name + ".json"), doc)
    return 0


def count(objects):
    return sum(1 + count(o.get("children", [])) for o in objects)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
