"""The level's interface: the play screen (time, targets, coins, health, the enemies' bars,
the speed, the minimap), the on-screen control set of tools/scenes/rider_controls.py, and the
panels of the level controller (briefing, pause, results, how to play, loading, native ad).

Layout of the play screen on the 1920 x 1080 canvas, kept clear of the controls at every
interface size: the minimap in the top left corner; time, targets and coins in the top middle
with the enemies' bars in a row under them; pause, camera and the nitro offer in the top right
(the control set's); the rider's health along the bottom left under the steering; the speed in
the bottom middle between the thumbs.
"""
import os
import sys

from .common import (BUTTON_ALT, GOLD, WHITE, bar, button, call, panel, place, stretch, text)

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from rider_controls import aircraft_controls, bind, rider_controls  # noqa: E402

# The parts of the play screen that show and hide together (GameSetup.GamePlayObjects), in the
# order the level controller switches them.
PLAY_SCREEN = ("TimeBar", "Targets", "Coins", "PlayerHealth", "EnemyBars", "Speed", "Minimap",
               "Readouts")


def enemy_bars(bars):
    """The enemies' health bars in one row under the counters: `bars` are (name, label). The row
    keeps clear of the minimap on its left and the nitro offer on its right."""
    n = max(1, len(bars))
    width = min(280, 960 // n - 16)
    step = width + 16
    children = [bar(name, [0.9, 0.2, 0.2, 1], ((i - (n - 1) / 2) * step, 0), (width, 36),
                    (0.5, 0.5), (0.5, 0.5), label, font=22)
                for i, (name, label) in enumerate(bars)]
    return {"name": "EnemyBars", "components": [place((0.5, 1), (0, -150), (980, 40), (0.5, 1))],
            "children": children}


def hidden_bars(name, bars):
    """Bars nobody sees, for enemies whose health has no place on the play screen (the gunmen
    on foot): the health component still wants a bar to fill and a holder to hide."""
    return {"name": name, "active": False, "components": [place((0, 0), (0, 0), (10, 10))],
            "children": [bar(b, [0.9, 0.2, 0.2, 1], (0, 0), (10, 10), (0, 0), (0, 0))
                         for b in bars]}


def play_screen(tuning):
    hud = [
        {"name": "HurtFlash", "components": [
            stretch(), {"type": "Image", "color": [0.85, 0.05, 0.05, 0], "raycastTarget": False}]},
        bar("TimeBar", [1, 0.8, 0.15, 1], (0, -30), (640, 46), (0.5, 1), (0.5, 1), "TIME",
            value="0:00", font=26),
        {"name": "Targets", "components": [place((0.5, 1), (-165, -86), (320, 56), (0.5, 1)),
                                           {"type": "Image", "color": [0, 0, 0, 0.4],
                                            "raycastTarget": False}],
         "children": [text("Caption", "TARGETS", pos=(20, 0), size=(200, 56), font=28,
                           anchor=(0, 0.5), pivot=(0, 0.5), align="MiddleLeft"),
                      text("Count", "0", pos=(-20, 0), size=(100, 56), font=44, color=GOLD,
                           anchor=(1, 0.5), pivot=(1, 0.5), align="MiddleRight")]},
        {"name": "Coins", "components": [place((0.5, 1), (165, -86), (320, 56), (0.5, 1)),
                                         {"type": "Image", "color": [0, 0, 0, 0.4],
                                          "raycastTarget": False}],
         "children": [text("Caption", "COINS", pos=(20, 0), size=(160, 56), font=28,
                           anchor=(0, 0.5), pivot=(0, 0.5), align="MiddleLeft"),
                      text("Count", "0", pos=(-20, 0), size=(160, 56), font=40, color=GOLD,
                           anchor=(1, 0.5), pivot=(1, 0.5), align="MiddleRight")]},
        bar("PlayerHealth", [0.2, 0.85, 0.3, 1], (40, 40), (460, 44), (0, 0), (0, 0), "HEALTH",
            value="100", font=26),
        enemy_bars(tuning["bars"]),
        text("Speed", "0 km/h", pos=(0, 36), size=(340, 70), font=48, anchor=(0.5, 0),
             pivot=(0.5, 0)),
        {"name": "Minimap", "components": [
            place((0, 1), (175, -30), (300, 300), (0, 1)),
            {"type": "Minimap", "camera": {"ref": "Cameras/MinimapRig/MinimapCamera",
                                           "component": "Camera"},
             "player": {"ref": "Player"}, "playerSize": 34}]},
        {"name": "Readouts", "components": [
            place((0, 0), (0, 0), (10, 10)),
            {"type": "AudioSource", "volume": 0.9},
            {"type": "PlayScreen", "timeText": {"ref": "Canvas/TimeBar/Value"},
             "healthText": {"ref": "Canvas/PlayerHealth/Value"},
             "speedText": {"ref": "Canvas/Speed"},
             "hurtFlash": {"ref": "Canvas/HurtFlash"}, "hint": {"ref": "Canvas/SwipeHint"},
             "hurtSound": "playerHurt", "warningSound": "timeWarning",
             "countdownSound": "countdown"}]},
        # Under the typed story, above the road ahead: clear of the controls at the bottom.
        {"name": "SwipeHint", "components": [place((0.5, 1), (0, -380), (1000, 70), (0.5, 1))],
         "children": [text("Text", tuning["hint"], size=(1000, 70), font=34,
                           color=[1, 1, 1, 0.9])]},
    ]
    if tuning.get("hidden_bars"):
        hud.append(hidden_bars("GunmanBars", tuning["hidden_bars"]))
    for h in hud:
        if h["name"] != "HurtFlash" and h["name"] != "GunmanBars":
            h["active"] = False
    return hud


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


def panels(tuning):
    play = [call("btn_Play")] + tuning.get("play_extra", [])
    return [
        # The top of the panel is left to the story typed out over it (StoryCanvas/Typing,
        # under the top bars) while the briefing shows.
        panel("Briefing", [
            text("Title", "Level", pos=(0, 115), font=72, color=[1, 0.8, 0.2, 1]),
            text("Mission", "", pos=(0, 5), size=(960, 110), font=40),
            text("Goal", tuning["goal"], pos=(0, -90), size=(980, 90), font=32,
                 color=[0.8, 0.9, 1, 1]),
            button("Play", "Play", play, pos=(0, -205), size=(420, 120), font=52),
            button("HowToPlay", "How to play", [call("HowToPlay")], pos=(0, -320),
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
                           text("Hint", tuning["wrecked"], pos=(0, 120), font=40)]
              + result_buttons(True)),
        panel("Crash", [text("Title", "Crashed!", pos=(0, 250), font=72,
                             color=[1, 0.3, 0.3, 1])] + result_buttons(False)),
        panel("Success", [
            text("Title", "Level complete!", pos=(0, 280), font=72, color=[0.4, 1, 0.5, 1]),
            text("Reward", "+100 coins", pos=(0, 170), font=48, color=GOLD),
            text("Motivation", "", pos=(0, 80), font=40),
            text("Coins", "0", pos=(0, 0), size=(600, 60), font=36, color=GOLD),
            button("Next", "Next level", [call("btn_next")], pos=(0, -120), size=(460, 110)),
        ] + result_buttons(False)),
        panel("HowToPlay", [
            text("Title", "How to play", pos=(0, 280), font=64),
            text("Body", tuning["how"], pos=(0, 50), size=(1000, 330), font=32),
            button("Close", "Close", [call("Hide", target="Canvas/HowToPlay",
                                           component="PanelToggle")],
                   pos=(0, -270), color=BUTTON_ALT),
        ], extra=[{"type": "PanelToggle"}]),
        {"name": "Loading", "active": False, "components": [
            stretch(), {"type": "Image", "color": [0, 0, 0, 0.92]}],
         "children": [text("Text", "Loading...", font=64)]},
        {"name": "NativeAd", "components": [place((1, 0), (-30, 30), (420, 160), (1, 0)),
                                            {"type": "Image", "color": [1, 1, 1, 0.9]}],
         "children": [text("Text", "Sponsored", size=(400, 140), font=36,
                           color=[0.2, 0.2, 0.2, 1])]},
    ]


def controls(tuning):
    """The control set of the level's vehicle, shown with the play screen."""
    if tuning["flying"]:
        c = aircraft_controls()
    else:
        c = rider_controls(fire_held=[bind("Robot", "RobotPlay", "FireAction")])
    c["active"] = False
    return c


def controls_path(tuning):
    return "Canvas/" + ("FlightControls" if tuning["flying"] else "RiderControls")


def canvas(tuning):
    hud = play_screen(tuning)
    return {"name": "Canvas", "components": [{"type": "Canvas"}],
            "children": hud + [controls(tuning)] + panels(tuning)}


def play_objects(tuning):
    # The pause button is listed on its own as well: the fail rule hides it alone, and only the
    # play objects come back with a revive.
    controls = controls_path(tuning)
    return ([{"ref": "Canvas/" + p} for p in PLAY_SCREEN] + [{"ref": controls},
                                                              {"ref": controls + "/Pause"}])


__all__ = ["canvas", "controls_path", "play_objects", "WHITE"]
