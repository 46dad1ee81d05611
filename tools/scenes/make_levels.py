#!/usr/bin/env python3
"""Writes the level scenes (content/scenes/levelN.json) and their templates.

The five level scenes share one layout: the level controller on "MainCamera", the interface
panels, the rider and a row of gangster cars. What differs per level is the street and where
the cars stand. Run from the repository root:  python3 tools/scenes/make_levels.py
"""
import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")

PANEL_BG = [0.05, 0.07, 0.12, 0.88]
BUTTON_BG = [0.93, 0.55, 0.12, 1]
BUTTON_ALT = [0.25, 0.32, 0.45, 1]
WHITE = [1, 1, 1, 1]


def place(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    p = {"type": "RectPlacement", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max or anchor), "position": list(pos), "size": list(size)}
    if pivot is not None:
        p["pivot"] = list(pivot)
    return p


def stretch():
    return place((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def text(name, value, pos=(0, 0), size=(800, 80), font=44, anchor=(0.5, 0.5), color=WHITE,
         align="MiddleCenter", pivot=None):
    return {"name": name, "components": [
        place(anchor, pos, size, pivot),
        {"type": "Text", "text": value, "fontSize": font, "color": color, "alignment": align}]}


def call(operation, argument=None, target="MainCamera", component="GameSetup"):
    b = {"target": {"ref": target}, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def button(name, label, bindings, pos=(0, 0), size=(360, 100), color=BUTTON_BG,
           anchor=(0.5, 0.5), pivot=None, font=40):
    return {"name": name, "components": [
        place(anchor, pos, size, pivot),
        {"type": "Image", "color": color},
        {"type": "Button", "onClick": bindings}],
        "children": [{"name": "Label", "components": [
            stretch(), {"type": "Text", "text": label, "fontSize": font, "color": WHITE}]}]}


def panel(name, children, active=False, size=(1100, 760), extra=None):
    comps = [place((0.5, 0.5), (0, 0), size), {"type": "Image", "color": PANEL_BG}]
    comps += extra or []
    return {"name": name, "active": active, "components": comps, "children": children}


def bar(name, fill_color, pos, size, anchor, pivot, label=None):
    children = [
        {"name": "Back", "components": [stretch(), {"type": "Image", "color": [0, 0, 0, 0.55],
                                                     "raycastTarget": False}]},
        {"name": "Fill", "components": [place((0, 0), (4, 4), (-8, -8), anchor_max=(1, 1),
                                              pivot=(0, 0)),
                                        {"type": "Image", "color": fill_color,
                                         "fillMethod": "Horizontal", "raycastTarget": False}]},
    ]
    if label:
        children.append(text("Label", label, size=(size[0], size[1]), font=24))
    return {"name": name, "components": [place(anchor, pos, size, pivot)], "children": children}


def result_buttons(revive):
    row = []
    if revive:
        row.append(button("Revive", "Watch video: go on", [call("ShowRewardedVideo")],
                          pos=(0, -60), size=(620, 100)))
    row.append(button("Restart", "Restart", [call("btn_restart")], pos=(-200, -230),
                      color=BUTTON_ALT))
    row.append(button("MainMenu", "Main menu", [call("btn_main")], pos=(200, -230),
                      color=BUTTON_ALT))
    return row


def canvas(enemies):
    hud = [
        button("PauseButton", "II", [call("Pause")], pos=(-30, -30), size=(120, 120),
               anchor=(1, 1), pivot=(1, 1), color=BUTTON_ALT, font=48),
        bar("TimeBar", [1, 0.8, 0.15, 1], (0, -36), (640, 44), (0.5, 1), (0.5, 1), "Time"),
        {"name": "Targets", "components": [place((0.5, 1), (0, -96), (640, 64), (0.5, 1))],
         "children": [text("Caption", "Targets left", pos=(-120, 0), size=(360, 64), font=34),
                      text("Count", "0", pos=(170, 0), size=(160, 64), font=46,
                           color=[1, 0.85, 0.3, 1])]},
        {"name": "Coins", "components": [place((1, 1), (-180, -40), (360, 64), (1, 1))],
         "children": [text("Caption", "Coins", pos=(-90, 0), size=(180, 64), font=32,
                           align="MiddleLeft"),
                      text("Count", "0", pos=(60, 0), size=(240, 64), font=40,
                           color=[1, 0.85, 0.3, 1], align="MiddleRight")]},
        bar("PlayerHealth", [0.2, 0.85, 0.3, 1], (40, 40), (460, 40), (0, 0), (0, 0),
            "Health"),
        {"name": "EnemyBars", "components": [place((0, 1), (170, -40), (420, 60 * len(enemies)),
                                                   (0, 1))],
         "children": [bar(e["bar"], [0.9, 0.2, 0.2, 1], (0, -60 * i), (400, 40), (0, 1), (0, 1),
                          e["label"]) for i, e in enumerate(enemies)]},
        {"name": "SwipeHint", "active": False,
         "components": [place((0.5, 0), (0, 220), (900, 70))],
         "children": [text("Text", "Catch the gangsters before the time runs out!", size=(900, 70),
                           font=32, color=[1, 1, 1, 0.8])]},
    ]
    for h in hud:
        h["active"] = False
    panels = [
        panel("Briefing", [
            text("Title", "Level", pos=(0, 270), font=72, color=[1, 0.8, 0.2, 1]),
            text("Mission", "", pos=(0, 110), size=(960, 200), font=40),
            button("Play", "Play", [call("btn_Play")], pos=(0, -130), size=(420, 120), font=52),
            button("HowToPlay", "How to play", [call("HowToPlay")], pos=(0, -280),
                   size=(420, 90), color=BUTTON_ALT, font=36),
        ], active=True),
        panel("Pause", [
            text("Title", "Paused", pos=(0, 260), font=72),
            button("Resume", "Resume", [call("Resume")], pos=(0, 90), size=(460, 110)),
            button("HowToPlay", "How to play", [call("HowToPlay")], pos=(0, -40),
                   size=(460, 90), color=BUTTON_ALT),
            button("Restart", "Restart", [call("btn_restart")], pos=(-200, -200),
                   color=BUTTON_ALT),
            button("MainMenu", "Main menu", [call("btn_main")], pos=(200, -200),
                   color=BUTTON_ALT),
        ]),
        panel("TimeUp", [text("Title", "Time is up!", pos=(0, 250), font=72,
                              color=[1, 0.45, 0.3, 1]),
                         text("Hint", "The gangsters got away.", pos=(0, 120), font=40)]
              + result_buttons(True)),
        panel("GameOver", [text("Title", "Game over", pos=(0, 250), font=72,
                                color=[1, 0.3, 0.3, 1]),
                           text("Hint", "Your bike is wrecked.", pos=(0, 120), font=40)]
              + result_buttons(True)),
        panel("Crash", [text("Title", "Crashed!", pos=(0, 250), font=72,
                             color=[1, 0.3, 0.3, 1])] + result_buttons(False)),
        panel("Success", [
            text("Title", "Level complete!", pos=(0, 280), font=72, color=[0.4, 1, 0.5, 1]),
            text("Reward", "+100 coins", pos=(0, 170), font=48, color=[1, 0.85, 0.3, 1]),
            text("Motivation", "", pos=(0, 80), font=40),
            text("Coins", "0", pos=(0, 0), size=(600, 60), font=36, color=[1, 0.85, 0.3, 1]),
            button("Next", "Next level", [call("btn_next")], pos=(0, -120), size=(460, 110)),
        ] + result_buttons(False)),
        panel("HowToPlay", [
            text("Title", "How to play", pos=(0, 280), font=64),
            text("Body", "Chase the gangsters' cars and shoot them before the time runs out.\n"
                 "Keep away from their bullets and from the barriers.\n"
                 "The bar at the top shows the time left; the counter, the cars still to stop.",
                 pos=(0, 60), size=(1000, 300), font=34),
            button("Close", "Close", [call("Hide", target="Canvas/HowToPlay",
                                           component="PanelToggle")],
                   pos=(0, -260), color=BUTTON_ALT),
        ], extra=[{"type": "PanelToggle"}]),
        {"name": "Loading", "active": False, "components": [
            stretch(), {"type": "Image", "color": [0, 0, 0, 0.92]}],
         "children": [text("Text", "Loading...", font=64)]},
        {"name": "NativeAd", "components": [place((1, 0), (-30, 30), (420, 160), (1, 0)),
                                            {"type": "Image", "color": [1, 1, 1, 0.9]}],
         "children": [text("Text", "Sponsored", size=(400, 140), font=36,
                           color=[0.2, 0.2, 0.2, 1])]},
    ]
    return {"name": "Canvas", "components": [{"type": "Canvas"}], "children": hud + panels}


def mesh(kind, color, **extra):
    m = {"type": "MeshRenderer", "mesh": kind, "color": color}
    m.update(extra)
    return m


def rider():
    return {"name": "Player", "tag": "Player", "position": [0, 0.55, 0], "components": [
        mesh("box", [0.15, 0.15, 0.18, 1]),
        {"type": "HealthManager", "behaviour": "player", "maxHealth": 100,
         "healthProgress": {"ref": "Canvas/PlayerHealth/Fill"},
         "smokeParticles": {"ref": "Player/Smoke"}, "wreckedPrefab": {"template": "BikeWreck"}},
    ], "children": [
        {"name": "Main", "children": [
            {"name": "Player", "position": [0, 0.9, -0.1], "scale": [0.45, 0.5, 0.45],
             "components": [mesh("capsule", [0.85, 0.85, 0.9, 1], material="RiderSkin")],
             "children": [{"name": "Helmet", "position": [0, 1.1, 0.1], "scale": [1.3, 0.8, 1.3],
                           "components": [mesh("sphere", [0.9, 0.2, 0.15, 1])]}]},
            {"name": "Steer", "position": [0, 0.75, 0.7], "rotation": [0, 0, 90],
             "scale": [0.08, 0.45, 0.08],
             "components": [mesh("cylinder", [0.6, 0.6, 0.65, 1])]},
        ]},
        {"name": "FrontWheel", "position": [0, -0.2, 0.85], "rotation": [0, 0, 90],
         "scale": [0.7, 0.12, 0.7], "components": [mesh("cylinder", [0.05, 0.05, 0.05, 1])]},
        {"name": "BackWheel", "position": [0, -0.2, -0.85], "rotation": [0, 0, 90],
         "scale": [0.7, 0.12, 0.7], "components": [mesh("cylinder", [0.05, 0.05, 0.05, 1])]},
        {"name": "Smoke", "active": False, "position": [0, 1.2, -0.6], "scale": [0.8, 0.8, 0.8],
         "components": [mesh("sphere", [0.35, 0.35, 0.35, 0.6])]},
    ]}


def enemy(e):
    return {"name": e["name"], "tag": "Enemy", "position": e["pos"], "rotation": [0, e["yaw"], 0],
            "components": [
                mesh("box", e["color"]),
                {"type": "HealthManager", "behaviour": "enemy", "maxHealth": 100,
                 "healthProgress": {"ref": "Canvas/EnemyBars/" + e["bar"] + "/Fill"},
                 "smokeParticles": {"ref": e["name"] + "/Smoke"},
                 "wreckedPrefab": {"template": "CarWreck"}},
                {"type": "ShootingAI", "isAlive": True},
                {"type": "MinimapMarker", "icon": "", "color": [1, 0.2, 0.2, 1]},
            ],
            "children": [
                {"name": "ChassisJoint(Clone)", "position": [0, 0.75, -0.2],
                 "scale": [0.9, 0.5, 0.55], "components": [mesh("box", [0.1, 0.1, 0.12, 1])]},
                {"name": "Gunner", "position": [0, 1.25, -0.2], "scale": [0.3, 0.35, 0.3],
                 "components": [mesh("capsule", [0.2, 0.2, 0.2, 1])]},
                {"name": "Smoke", "active": False, "position": [0, 1.6, 0.6],
                 "components": [mesh("sphere", [0.3, 0.3, 0.3, 0.6])]},
            ]}


def street(length, seed):
    objs = [
        {"name": "Ground", "tag": "Ground", "position": [0, 0, length / 2 - 20],
         "scale": [12, 1, length / 10 + 6],
         "components": [mesh("plane", [0.32, 0.42, 0.28, 1])]},
        {"name": "Road", "position": [0, 0.01, length / 2 - 20], "scale": [10, 0.02, length + 40],
         "components": [mesh("box", [0.2, 0.2, 0.22, 1])]},
    ]
    for i in range(0, int(length), 8):
        objs.append({"name": "Stripe%d" % i, "position": [0, 0.03, i - 10],
                     "scale": [0.25, 0.02, 3], "components": [mesh("box", [0.95, 0.9, 0.6, 1])]})
    palette = [[0.55, 0.5, 0.45, 1], [0.4, 0.45, 0.55, 1], [0.6, 0.35, 0.3, 1],
               [0.35, 0.4, 0.35, 1], [0.7, 0.65, 0.55, 1]]
    k = seed
    for side in (-1, 1):
        z = -10
        while z < length:
            k = (k * 1103515245 + 12345) % 2147483648
            h = 6 + (k >> 8) % 18
            w = 7 + (k >> 4) % 6
            objs.append({"name": "Building%d" % len(objs), "position": [side * (13 + w / 2), h / 2, z + w / 2],
                         "scale": [w, h, w - 1], "components": [mesh("box", palette[k % 5])]})
            z += w + 2
    return objs


def level(n, enemies, length=160, seed=7):
    setup = {
        "type": "GameSetup",
        "howToPlay": {"ref": "Canvas/HowToPlay"},
        "loading": {"ref": "Canvas/Loading"},
        "successDialogue": {"ref": "Canvas/Success"},
        "timeUpDialogue": {"ref": "Canvas/TimeUp"},
        "missionStatementDialogue": {"ref": "Canvas/Briefing"},
        "pauseButton": {"ref": "Canvas/PauseButton"},
        "pauseDialogue": {"ref": "Canvas/Pause"},
        "crashDialogue": {"ref": "Canvas/Crash"},
        "gameOverDialogue": {"ref": "Canvas/GameOver"},
        "nativeAdPanel": {"ref": "Canvas/NativeAd"},
        "GamePlayObjects": [{"ref": "Canvas/" + p} for p in
                            ("PauseButton", "TimeBar", "Targets", "Coins", "PlayerHealth",
                             "EnemyBars")],
        "nativeAdCamera": {"ref": "NativeAdCamera"},
        "targetText": {"ref": "Canvas/Targets/Count"},
        "motivationText": {"ref": "Canvas/Success/Motivation"},
        "cashText": [{"ref": "Canvas/Coins/Count"}, {"ref": "Canvas/Success/Coins"}],
        "maxTime": 100,
        "timeProgressBar": {"ref": "Canvas/TimeBar/Fill"},
        "swipeSprite": {"ref": "Canvas/SwipeHint"},
        "levelNoText": {"ref": "Canvas/Briefing/Title"},
        "missionStatement": {"ref": "Canvas/Briefing/Mission"},
        "playerTextures": ["skins/rider_1", "skins/rider_2", "skins/rider_3", "skins/rider_4"],
        "playerMaterial": "RiderSkin",
        "player": {"ref": "Player"},
        "rewardedVideoBtn": [{"ref": "Canvas/TimeUp/Revive"}, {"ref": "Canvas/GameOver/Revive"}],
    }
    objects = [
        {"name": "MainCamera", "tag": "MainCamera", "position": [0, 3.6, -8.5],
         "rotation": [14, 0, 0], "components": [
             {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 600,
              "clearColor": [0.55, 0.7, 0.88, 1]},
             {"type": "AudioSource", "loop": True, "volume": 0.55},
             setup,
             {"type": "GamePlay", "maxTarget": len(enemies)},
         ]},
        {"name": "NativeAdCamera", "position": [0, 50, 0], "rotation": [90, 0, 0],
         "components": [{"type": "Camera", "depth": 5, "viewportRect": [0.75, 0.0, 0.25, 0.25],
                         "fieldOfView": 40}]},
        {"name": "Sun", "rotation": [50, -35, 0], "components": [
            {"type": "Light", "intensity": 1.05, "shadows": True, "shadowDistance": 70},
            {"type": "RenderSettings", "ambientColor": [0.5, 0.52, 0.58, 1], "fog": True,
             "fogColor": [0.62, 0.72, 0.85, 1], "fogStart": 80, "fogEnd": 420}]},
        rider(),
    ]
    objects += [enemy(e) for e in enemies]
    objects.append({"name": "Barrier", "tag": "Obstacle", "position": [3.2, 0.5, 30],
                    "scale": [2.5, 1, 0.6], "components": [
                        mesh("box", [0.9, 0.75, 0.1, 1]), {"type": "PlayerHealth"}]})
    objects += street(length, seed + n)
    objects.append(canvas(enemies))
    objects.append(story())
    objects += [
        {"name": "LogSettings", "components": [{"type": "LogSettings", "isActive": True}]},
        {"name": "FireBaseAnalyticsManager", "keepAcrossScenes": True,
         "components": [{"type": "FireBaseAnalyticsManager", "IsLogEnabled": False}]},
        {"name": "AdService", "keepAcrossScenes": True, "components": [{"type": "AdService"}]},
    ]
    return {"comment": "Written by tools/scenes/make_levels.py; edit the script, not this file.",
            "objects": objects}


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


def cars(count, spread, seed):
    colors = [[0.75, 0.1, 0.1, 1], [0.1, 0.2, 0.6, 1], [0.15, 0.15, 0.15, 1],
              [0.8, 0.75, 0.2, 1], [0.5, 0.1, 0.55, 1]]
    out = []
    for i in range(count):
        out.append({"name": "GangsterCar%d" % (i + 1), "bar": "Enemy%dBar" % (i + 1),
                    "label": "Gangster car %d" % (i + 1),
                    "pos": [(-2.5 if i % 2 == 0 else 2.5), 0.6, 18 + i * spread],
                    "yaw": 0 if (i + seed) % 3 else 4, "color": colors[(i + seed) % len(colors)]})
    return out


TEMPLATES = {
    "CarWreck": {"name": "CarWreck", "tag": "Wreck",
                 "comment": "A burnt-out car left where an enemy car died, still burning.",
                 "components": [{"type": "MeshRenderer", "mesh": "model:wrecked_car.glb"}],
                 "children": [{"name": "Flames", "position": [0, 0.6, 0], "template": "Fire"}]},
    "BikeWreck": {"name": "BikeWreck", "tag": "Wreck", "scale": [0.8, 0.4, 1.6],
                  "components": [mesh("box", [0.1, 0.1, 0.1, 1])]},
}


def write(path, doc):
    text = json.dumps(doc, indent=1)
    # Keep number lists (positions, colours) on one line.
    text = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]",
                  lambda m: "[" + " ".join(m.group(1).split()) + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")


def main():
    write(os.path.join(CONTENT, "scenes", "level1.json"), level(1, cars(3, 14, 1)))
    os.makedirs(os.path.join(CONTENT, "templates"), exist_ok=True)
    for name, doc in TEMPLATES.items():
        write(os.path.join(CONTENT, "templates", name + ".json"), doc)


if __name__ == "__main__":
    main()
