#!/usr/bin/env python3
"""Writes the rider and gun selection scenes (content/scenes/player_selection.json, build index
2, and content/scenes/gun_selection.json, build index 5, in the scene list of make_menus.py).

The rider selection is a showroom: the four riders on their bikes on a turning stand, one shown
at a time, with the interface around it (back, coins, arrows, the rider's name, the buy state,
buy and ride, and the free-coins offer). The gun selection shows its five guns as cards in the
world, seen by an orthographic camera at 100 canvas pixels to a metre, touched through a ray
from the screen; the interface over it only shows (title, coins, hint, loading).

They follow the other menus (make_menus.py): the same services, the menus' sounds, the focus
ring for keys and controllers, and the player's interface size on every piece of the interface.
The sprites come from tools/sprites (make_ui_sprites.py, render_guns.py) and the menus' own
pictures. Run from the repository root:  python3 tools/scenes/make_selection.py
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_menus  # noqa: E402  (the services and sounds every menu scene carries)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")

WHITE = [1, 1, 1, 1]
INK = [0.05, 0.07, 0.12, 1]
GOLD = [1, 0.84, 0.32, 1]
ORANGE = [0.96, 0.56, 0.14, 1]
GREEN = [0.22, 0.76, 0.36, 1]
SLATE = [0.30, 0.38, 0.54, 1]
PURPLE = [0.56, 0.34, 0.86, 1]
PANEL = [0.07, 0.09, 0.16, 0.92]
MUTED = [0.72, 0.78, 0.9, 1]

RIDERS = [  # (name, tagline, price); rider 1 is free, so its price is never read
    ("BLAZE", "Racing leathers, red and white", 0),
    ("STORM", "Motocross kit, blue and yellow", 1000),
    ("SHADOW", "Street armour, black and green", 2000),
    ("DASH", "Courier gear, orange and black", 3500),
]


# ---- interface pieces ----

def place(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    p = {"type": "RectPlacement", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max or anchor), "position": list(pos), "size": list(size)}
    if pivot is not None:
        p["pivot"] = list(pivot)
    return p


def stretch():
    return place((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def text(name, value, pos=(0, 0), size=(800, 80), font=44, anchor=(0.5, 0.5), color=WHITE,
         align="MiddleCenter", pivot=None, active=True, scaled=False):
    o = {"name": name, "components": [
        place(anchor, pos, size, pivot),
        {"type": "Text", "text": value, "fontSize": font, "color": color, "alignment": align}]}
    if scaled:
        o["components"].append({"type": "ScaledUi"})
    if not active:
        o["active"] = False
    return o


def image(name, sprite, pos=(0, 0), size=(100, 100), color=WHITE, anchor=(0.5, 0.5), pivot=None,
          raycast=False, active=True, children=None, scaled=False, extra=None):
    o = {"name": name, "components": [
        place(anchor, pos, size, pivot),
        {"type": "Image", "sprite": sprite, "color": color, "raycastTarget": raycast}]}
    if scaled:
        o["components"].append({"type": "ScaledUi"})
    o["components"] += extra or []
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def call(operation, argument=None, target="PlayerSelection", component="PlayerSelection"):
    b = {"target": {"ref": target}, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def plate_sprite(size):
    return "ui/plate_%dx%d" % (size[0], size[1])


def button(name, label, bindings, pos=(0, 0), size=(420, 120), color=ORANGE, anchor=(0.5, 0.5),
           pivot=None, font=44, keys=None, icon=None, label_color=WHITE, scaled=True):
    comps = [place(anchor, pos, size, pivot),
             {"type": "Image", "sprite": plate_sprite(size), "color": color},
             {"type": "Button", "onClick": bindings}]
    if scaled:
        comps.append({"type": "ScaledUi"})
    if keys:
        comps.append({"type": "ControlKeys", "keys": keys})
    children = []
    label_pos = (0, 2)
    if icon:
        s = int(size[1] * 0.56)
        children.append(image("Icon", icon, pos=(28 + s / 2, 0), size=(s, s), anchor=(0, 0.5)))
        label_pos = (s / 2 + 8, 2)
    children.append({"name": "Label", "components": [
        place((0.5, 0.5), label_pos, (size[0] - 20, size[1])),
        {"type": "Text", "text": label, "fontSize": font, "color": label_color}]})
    return {"name": name, "components": comps, "children": children}


def round_button(name, icon, bindings, pos, size=140, color=ORANGE, anchor=(0.5, 0.5),
                 pivot=None, keys=None, icon_scale=0.6):
    comps = [place(anchor, pos, (size, size), pivot),
             {"type": "Image", "sprite": "ui/round", "color": color},
             {"type": "Button", "onClick": bindings}, {"type": "ScaledUi"}]
    if keys:
        comps.append({"type": "ControlKeys", "keys": keys})
    s = size * icon_scale
    return {"name": name, "components": comps,
            "children": [image("Icon", icon, size=(s, s))]}


# ---- 3D pieces ----

def mesh(kind, color=WHITE, **extra):
    m = {"type": "MeshRenderer", "mesh": kind, "color": color}
    m.update(extra)
    return m


# ---- the rider selection ----

def rider(i, name, tagline):
    n = i + 1
    # Each rider carries its own name plate: an interface tree of its own that shows and
    # hides with the rider.
    plate = {"name": "Nameplate", "components": [{"type": "Canvas", "sortOrder": 1}],
             "children": [
                 text("Name", "%s  %d/%d" % (name, n, len(RIDERS)), pos=(0, 325),
                      size=(900, 80), font=64, anchor=(0.5, 0), scaled=True),
                 text("Tagline", tagline, pos=(0, 266), size=(900, 40), font=28,
                      anchor=(0.5, 0), color=MUTED, scaled=True),
             ]}
    return {"name": "Rider%d" % n, "active": i == 0, "children": [
        {"name": "Bike", "components": [mesh("model:motorbike.glb")]},
        {"name": "Rider", "components": [
            mesh("model:rider_%d.glb" % n, texture="skins/rider_%d" % n),
            # The rider's own sway on the bike, so the stand shows him alive.
            {"type": "ClipAnimation", "source": "model:rider_%d.glb" % n,
             "playAutomatically": "ride"}]},
        plate,
    ]}


def showroom():
    stand_children = [
        {"name": "Disc", "position": [0, -0.05, 0], "scale": [2.3, 0.05, 2.3],
         "components": [mesh("cylinder", [0.16, 0.19, 0.26, 1])]},
        {"name": "Rim", "position": [0, -0.07, 0], "scale": [2.42, 0.05, 2.42],
         "components": [mesh("cylinder", [0.96, 0.56, 0.14, 1])]},
    ]
    stand_children += [rider(i, r[0], r[1]) for i, r in enumerate(RIDERS)]
    return [
        {"name": "MainCamera", "tag": "MainCamera", "position": [0, 1.9, -7.2],
         "rotation": [12.2, 0, 0], "components": [
             {"type": "Camera", "fieldOfView": 34, "nearClip": 0.1, "farClip": 200,
              "clearColor": [0.05, 0.07, 0.13, 1]}]},
        {"name": "Sun", "rotation": [52, 35, 0], "components": [
            {"type": "Light", "intensity": 1.15, "shadows": True, "shadowDistance": 20,
             "shadowStrength": 0.65},
            {"type": "RenderSettings", "ambientColor": [0.42, 0.45, 0.55, 1]}]},
        {"name": "Showroom", "children": [
            {"name": "Floor", "position": [0, -0.1, 4], "scale": [4, 1, 3],
             "components": [mesh("plane", [0.09, 0.11, 0.17, 1])]},
            {"name": "Wall", "position": [0, 4, 9], "scale": [40, 10, 0.2],
             "components": [mesh("box", [0.07, 0.09, 0.15, 1])]},
            {"name": "Glow", "position": [0, 1.4, 8.85], "scale": [9, 5.5, 0.01],
             "components": [mesh("box", [0.45, 0.6, 1.0, 0.5], texture="ui/glow",
                                 castShadows=False, receiveShadows=False)]},
            {"name": "Stand", "rotation": [0, 150, 0], "components": [
                {"type": "Turntable", "degreesPerSecond": 24}], "children": stand_children},
        ]},
    ]


def earn_panel():
    return {"name": "EarnCoinPanel", "active": False, "components": [
        stretch(), {"type": "Image", "color": [0, 0, 0, 0.7], "raycastTarget": True}],
        "children": [
            image("Card", plate_sprite((900, 600)), size=(900, 600), color=[0.16, 0.2, 0.32, 1],
                  scaled=True, children=[
                      image("Coins", "ui/coins", pos=(0, 185), size=(190, 190)),
                      text("Title", "FREE COINS", pos=(0, 55), font=64, color=GOLD),
                      text("Offer", "Watch a short video and earn 250 coins.", pos=(0, -15),
                           size=(800, 60), font=34),
                      button("Watch", "WATCH VIDEO", [call("ShowRewardedVideo")], pos=(0, -110),
                             size=(420, 120), color=GREEN, icon="ui/video", scaled=False),
                      button("Close", "NO THANKS", [call("DeactivateObject",
                                                         {"ref": "Canvas/EarnCoinPanel"})],
                             pos=(0, -228), size=(300, 96), color=SLATE, font=30,
                             scaled=False),
                  ]),
        ]}


def player_canvas():
    children = [
        # Top bar: back, title, coins.
        round_button("Back", "ui/back", [call("ChangeScene", 0)], (40, -40), size=120,
                     color=SLATE, anchor=(0, 1), pivot=(0, 1)),
        text("Title", "CHOOSE YOUR RIDER", pos=(190, -42), size=(900, 80), font=58,
             anchor=(0, 1), pivot=(0, 1), align="MiddleLeft", scaled=True),
        text("Subtitle", "Ride free, or unlock a new look with coins", pos=(192, -118),
             size=(900, 44), font=28, anchor=(0, 1), pivot=(0, 1), align="MiddleLeft",
             color=MUTED, scaled=True),
        image("CoinPill", plate_sprite((300, 96)), pos=(-150, -52), size=(300, 96),
              color=[0.10, 0.13, 0.22, 0.95], anchor=(1, 1), pivot=(1, 1), scaled=True,
              children=[
                  image("Coin", "ui/coin", pos=(52, 0), size=(64, 64), anchor=(0, 0.5)),
                  text("Count", "0", pos=(100, 2), size=(170, 70), font=42, anchor=(0, 0.5),
                       pivot=(0, 0.5), align="MiddleLeft", color=GOLD),
              ]),
        round_button("AddCoins", "ui/plus", [call("EarnCoins")], (-40, -52), size=96,
                     color=GREEN, anchor=(1, 1), pivot=(1, 1)),
        # The carousel's arrows.
        round_button("Left", "ui/chevron_left", [call("SelectionBtn", "left")], (150, 70),
                     size=150, color=ORANGE, anchor=(0, 0.5), pivot=(0, 0.5)),
        round_button("Right", "ui/chevron_right", [call("SelectionBtn", "right")], (-150, 70),
                     size=150, color=ORANGE, anchor=(1, 0.5), pivot=(1, 0.5)),
        # The buy state of the rider shown, under its name plate.
        image("Status", plate_sprite((360, 100)), pos=(0, 190), size=(360, 100),
              color=[0.10, 0.13, 0.22, 0.95], anchor=(0.5, 0), scaled=True, children=[
                  image("Locked", "ui/lock", pos=(50, 0), size=(54, 54), anchor=(0, 0.5),
                        active=False, extra=[{"type": "PaletteSwatch", "role": "lock"}]),
                  image("Owned", "ui/check", pos=(50, 0), size=(60, 60), anchor=(0, 0.5),
                        extra=[{"type": "PaletteSwatch", "role": "unlocked"}]),
                  image("Coin", "ui/coin", pos=(-42, 0), size=(54, 54), active=False),
                  text("BuyText", "Free", pos=(40, 2), size=(200, 70), font=42, color=WHITE),
              ]),
        # The actions (the free-coins offer is the green plus beside the coins).
        button("Buy", "BUY", [call("BuyButton"),
                              call("Play", "purchase", target="Sounds", component="MenuSound")],
               pos=(-195, 30), size=(360, 100), color=ORANGE, anchor=(0.5, 0), pivot=(0.5, 0),
               font=40),
        button("Select", "RIDE", [call("ChangeScene", 2)], pos=(195, 30), size=(360, 100),
               color=GREEN, anchor=(0.5, 0), pivot=(0.5, 0), font=40, icon="ui/play"),
        earn_panel(),
    ]
    # Keys and a controller move the menus' focus ring between these buttons.
    return {"name": "Canvas", "components": [
        {"type": "Canvas"}, {"type": "MenuNavigator", "firstSelected": {"ref": "Canvas/Select"}}],
        "children": children}


def player_selection():
    controller = {
        "type": "PlayerSelection",
        "leftBtn": {"ref": "Canvas/Left"},
        "rightBtn": {"ref": "Canvas/Right"},
        "buttonSound": "button",
        "Players": [{"ref": "Showroom/Stand/Rider%d" % (i + 1)} for i in range(len(RIDERS))],
        "BuyBtn": {"ref": "Canvas/Buy"},
        "SelectBtn": {"ref": "Canvas/Select"},
        "EarnCoinPanel": {"ref": "Canvas/EarnCoinPanel"},
        "prices": [r[2] for r in RIDERS],
        "buyText": {"ref": "Canvas/Status/BuyText"},
        "coins": {"ref": "Canvas/CoinPill/Count"},
        "freeCoinsOnVideo": 250,
        "priceCoin": {"ref": "Canvas/Status/Coin"},
        "lockedBadge": {"ref": "Canvas/Status/Locked"},
        "ownedBadge": {"ref": "Canvas/Status/Owned"},
    }
    objects = [{"name": "PlayerSelection", "components": [
        {"type": "AudioSource", "volume": 0.8}, controller]}]
    objects += showroom()
    objects.append(player_canvas())
    objects += services(reward="coin")
    return {"comment": "Written by tools/scenes/make_selection.py; edit the script, not this file.",
            "objects": objects}


# ---- the gun selection ----

CARD = (3.3, 4.7)
GUN_X = [-7.4, -3.7, 0, 3.7, 7.4]
GUN_Y = -0.25
PRICES = {4: 100, 5: 300}


def quad(name, sprite, pos, size, blended=False, active=True, collider=None, children=None,
         sprite_enabled=True):
    """A picture in the world facing the camera: a box one centimetre thick whose front face
    shows `sprite`, sized by its node's scale."""
    renderer = mesh("box", [1, 1, 1, 0.998] if blended else WHITE, texture=sprite,
                    castShadows=False, receiveShadows=False)
    if not sprite_enabled:
        renderer["enabled"] = False
    comps = [renderer]
    if collider is not None:
        # A trigger: touchable by the screen's ray, and no ground for the navigation bake.
        comps.append({"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": True,
                      "enabled": collider})
    o = {"name": name, "position": list(pos), "scale": [size[0], size[1], 0.01],
         "components": comps}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def gun(n):
    x = GUN_X[n - 1]
    if n not in PRICES:
        # Free guns: the card is the gun's own sprite, touchable from the start.
        return quad("Gun%d" % n, "guns/card_%d" % n, (x, GUN_Y, 0), CARD, collider=True)
    # Bought guns: the gun's own sprite is the locked cover over its card (hidden once the
    # coins reach the price); its collider comes on once it is bought. The card is a child
    # one metre of local depth (a centimetre of the cover's scale) behind it.
    card = {"name": "Card", "position": [0, 0, 10], "components": [
        mesh("box", WHITE, texture="guns/card_%d" % n, castShadows=False,
             receiveShadows=False)]}
    return quad("Gun%d" % n, "guns/locked_%d" % PRICES[n], (x, GUN_Y, -0.1), CARD,
                blended=True, collider=False, children=[card])


def gun_world():
    objects = [
        # Far back, so the see-through pictures, drawn farthest first, sort by their depth
        # rather than by how far they are from the middle of the screen.
        {"name": "UICamera", "tag": "MainCamera", "position": [0, 0, -200], "components": [
            {"type": "Camera", "orthographic": True, "orthographicSize": 5.4, "nearClip": 1,
             "farClip": 400, "clearColor": [0.03, 0.04, 0.08, 1]}]},
        {"name": "Lighting", "components": [
            {"type": "RenderSettings", "ambientColor": [1, 1, 1, 1]}]},
        quad("Backdrop", "guns/backdrop", (0, 0, 5), (19.2, 10.8)),
        quad("Back", "guns/back", (-8.7, 4.5, 0), (1.2, 1.2), blended=True, collider=True),
        {"name": "Guns", "children": [gun(n) for n in range(1, 6)]},
        {"name": "Offers", "children": [
            quad("buyGun%d" % n, "guns/buy_%d" % p, (GUN_X[n - 1], GUN_Y - 1.78, -0.5),
                 (2.9, 0.72), blended=True, active=False, collider=True)
            for n, p in sorted(PRICES.items())]},
        {"name": "Equipped", "active": False, "children": [
            quad("Badge", "guns/equipped", (0, CARD[1] / 2 - 0.05, -0.8), (2.1, 0.5),
                 blended=True)]},
        quad("Focus", "guns/focus", (0, 0, -1.0), (CARD[0] * 1.06, CARD[1] * 1.04),
             blended=True, active=False),
    ]
    # The guns live under "Guns"; the screen's references name them by their paths.
    return objects


def gun_canvas():
    # Shown when a gun is chosen; a moment later the level selection (the scene before) is back.
    loading = {"name": "Loading", "active": False, "components": [
        stretch(), {"type": "Image", "color": [0.02, 0.03, 0.06, 0.96], "raycastTarget": True},
        {"type": "LoadSceneWhenShown", "buildIndexStep": -1, "delay": 1.0}],
        "children": [
            text("Text", "LOADING...", pos=(0, 20), font=72, color=WHITE, scaled=True),
            text("Tip", "Your gun is ready. Now pick the level!", pos=(0, -60), size=(1200, 60),
                 font=34, color=MUTED, scaled=True),
        ]}
    return {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        text("Title", "CHOOSE YOUR GUN", pos=(0, -62), size=(1000, 80), font=58,
             anchor=(0.5, 1), scaled=True),
        text("Subtitle", "Guns 4 and 5 are yours once bought with coins", pos=(0, -118),
             size=(1000, 44), font=28, anchor=(0.5, 1), color=MUTED, scaled=True),
        image("CoinPill", plate_sprite((300, 96)), pos=(-40, -52), size=(300, 96),
              color=[0.10, 0.13, 0.22, 0.95], anchor=(1, 1), pivot=(1, 1), scaled=True,
              children=[
                  image("Coin", "ui/coin", pos=(52, 0), size=(64, 64), anchor=(0, 0.5)),
                  text("Count", "0", pos=(100, 2), size=(170, 70), font=42, anchor=(0, 0.5),
                       pivot=(0, 0.5), align="MiddleLeft", color=GOLD),
              ]),
        text("Hint", "Tap a gun to take it on your next chase", pos=(0, 46), size=(1200, 50),
             font=30, anchor=(0.5, 0), color=MUTED, scaled=True),
        # Where the back object is seen: a press here is a touch on it, as the screen's ray
        # reads touches (the button itself does nothing), so play scripts and tests reach it
        # with `press Canvas/Back` like every other screen's back.
        {"name": "Back", "components": [place((0, 1), (30, -30), (120, 120), (0, 1)),
                                        {"type": "Button", "onClick": []}]},
        loading,
    ]}


def gun_selection():
    controller = {
        "type": "GunSelection",
        "backBtn": {"ref": "Back"},
        "gun4": {"ref": "Guns/Gun4"},
        "gun5": {"ref": "Guns/Gun5"},
        "gun4Buy": {"ref": "Offers/buyGun4"},
        "gun5Buy": {"ref": "Offers/buyGun5"},
        "UIcamera": {"ref": "UICamera", "component": "Camera"},
        "loadingScreen": {"ref": "Canvas/Loading"},
        "bsound": "button",
        "focusTargets": [{"ref": p} for p in (
            "Back", "Guns/Gun1", "Guns/Gun2", "Guns/Gun3", "Guns/Gun4", "Offers/buyGun4",
            "Guns/Gun5", "Offers/buyGun5")],
        "focusMarker": {"ref": "Focus"},
        "equippedBadge": {"ref": "Equipped"},
        "guns": [{"ref": "Guns/Gun%d" % n} for n in range(1, 6)],
        "coinsText": {"ref": "Canvas/CoinPill/Count"},
    }
    objects = [{"name": "GunSelection", "components": [
        {"type": "AudioSource", "volume": 0.8}, controller]}]
    objects += gun_world()
    objects.append(gun_canvas())
    objects += services()
    return {"comment": "Written by tools/scenes/make_selection.py; edit the script, not this file.",
            "objects": objects}


def services(reward=None):
    # What every menu scene holds (the ad service, the analytics manager and the settings,
    # later copies of which remove themselves), and the menus' sounds.
    return [make_menus.services(), make_menus.sounds(reward)]


def write(path, doc):
    text_ = json.dumps(doc, indent=1)
    # Keep number lists (positions, colours) on one line.
    text_ = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]",
                   lambda m: "[" + " ".join(m.group(1).split()) + "]", text_)
    with open(path, "w") as f:
        f.write(text_ + "\n")


def main():
    write(os.path.join(CONTENT, "scenes", "player_selection.json"), player_selection())
    write(os.path.join(CONTENT, "scenes", "gun_selection.json"), gun_selection())


if __name__ == "__main__":
    main()
