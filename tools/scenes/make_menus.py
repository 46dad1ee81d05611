#!/usr/bin/env python3
"""Writes the menu scenes (the rider and gun selection come from make_selection.py, the
cut-scene "AnimationScene" from make_cutscene.py, the level scenes from make_levels.py), the
scenes that stand in for the ones still to come, the scene registry and the link settings.

Screens are laid out on the 1920 x 1080 canvas (y up, positions from the anchor) and grouped
as a designer would see them: Canvas/Header, Canvas/Main, Canvas/Links, one object per panel.
Pictures come from tools/scenes/make_menu_art.py. Run from the repository root:
python3 tools/scenes/make_menus.py
"""
import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
SCENES = os.path.join(CONTENT, "scenes")

# Colours.
WHITE = [1, 1, 1, 1]
INK = [0.06, 0.07, 0.13, 1]
MUTED = [0.78, 0.82, 0.94, 1]
GOLD = [1, 0.84, 0.30, 1]
ORANGE = [0.96, 0.52, 0.10, 1]
ORANGE_EDGE = [0.66, 0.30, 0.04, 1]
TEAL = [0.10, 0.66, 0.62, 1]
TEAL_EDGE = [0.03, 0.38, 0.36, 1]
PURPLE = [0.49, 0.33, 0.96, 1]
PURPLE_EDGE = [0.28, 0.16, 0.60, 1]
RED = [0.88, 0.25, 0.25, 1]
RED_EDGE = [0.55, 0.10, 0.12, 1]
GREEN = [0.20, 0.72, 0.38, 1]
GREEN_EDGE = [0.08, 0.42, 0.20, 1]
SLATE = [0.24, 0.30, 0.44, 1]
SLATE_EDGE = [0.12, 0.15, 0.25, 1]
PANEL = [0.09, 0.11, 0.21, 1]
PANEL_HEAD = [0.15, 0.19, 0.36, 1]
LOCK_GOLD = [0.96, 0.76, 0.20, 1]  # the standard palette's lock colour

SOUND_CLICK = "button"
MENU_MUSIC = "menuMusic"

GENERATED = "Written by tools/scenes/make_menus.py; edit the script, not this file."


# ---- building blocks ----

def place(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    p = {"type": "RectPlacement", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max or anchor), "position": list(pos), "size": list(size)}
    if pivot is not None:
        p["pivot"] = list(pivot)
    return p


def stretch(inset=0):
    return place((0, 0), (0, 0), (-2 * inset, -2 * inset), anchor_max=(1, 1))


def image(sprite=None, color=WHITE, raycast=False, **extra):
    i = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        i["sprite"] = "ui/" + sprite
    i.update(extra)
    return i


def label(text, font=40, color=WHITE, align="MiddleCenter"):
    return {"type": "Text", "text": text, "fontSize": font, "color": color, "alignment": align}


def obj(name, components=None, children=None, active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["components"] = components or []
    if children:
        o["children"] = flatten(children)
    o.update(extra)
    return o


def flatten(items):
    out = []
    for i in items:
        if isinstance(i, list):
            out += flatten(i)
        elif i is not None:
            out.append(i)
    return out


def text(name, value, pos=(0, 0), size=(800, 80), font=40, color=WHITE, anchor=(0.5, 0.5),
         align="MiddleCenter", pivot=None, shadow=False):
    """A text, with a soft shadow under it for titles."""
    nodes = []
    if shadow:
        nodes.append(obj(name + "Shadow", [place(anchor, (pos[0] + 3, pos[1] - 5), size, pivot),
                                           label(value, font, [0, 0, 0, 0.45], align)]))
    nodes.append(obj(name, [place(anchor, pos, size, pivot), label(value, font, color, align)]))
    return nodes


def call(target, component, operation, argument=None):
    b = {"target": {"ref": target}, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def ref(path):
    return {"ref": path}


def bands(sprite):
    """A gloss over the top of a plate and a shade along its bottom: a raised, glossy look."""
    return [
        obj("Gloss", [stretch(), image(sprite, [1, 1, 1, 0.13], fillMethod="Vertical",
                                       fillOrigin=1, fillAmount=0.46)]),
        obj("Shade", [stretch(), image(sprite, [0, 0, 0, 0.24], fillMethod="Vertical",
                                       fillAmount=0.2)]),
    ]


def button(name, caption, bindings, pos=(0, 0), size=(380, 120), color=ORANGE,
           anchor=(0.5, 0.5), pivot=None, icon=None, font=40, sprite="plate_wide",
           interactable=True, extra=None, children=None, caption_color=WHITE, active=True):
    """A glossy button: its plate takes the press and shows the pressed and disabled looks;
    the icon sits at its left, the caption in the rest."""
    w, h = size
    inner = bands(sprite)
    isz = min(h * 0.56, 76)
    if icon:
        if caption:
            inner.append(obj("Icon", [place((0, 0.5), (h * 0.5 + 8, 2), (isz, isz)),
                                      image("icon_" + icon)]))
        else:
            inner.append(obj("Icon", [place((0.5, 0.5), (0, 2), (isz, isz)),
                                      image("icon_" + icon)]))
    if caption:
        left = h * 0.5 + isz * 0.5 + 4 if icon else 0
        inner.append(obj("Label", [place((0, 0), (left / 2, 2), (-left - 16, 0),
                                         anchor_max=(1, 1)),
                                   label(caption, font, caption_color)]))
    b = {"type": "Button", "onClick": bindings}
    if not interactable:
        b["interactable"] = False
    # A button pinned to an edge or a corner is measured from it.
    comps = [place(anchor, pos, size, pivot if pivot is not None else anchor),
             image(sprite, color, raycast=True), b]
    comps += extra or []
    return obj(name, comps, inner + (children or []), active=active)


def round_button(name, icon, caption, bindings, pos, size=104, color=SLATE,
                 anchor=(0.5, 0.5), extra=None, active=True):
    """A round icon button with its caption under it, as one group."""
    return obj(name + "Group", [place(anchor, pos, (size + 36, size + 60))], [
        obj(name, [place((0.5, 1), (0, 0), (size, size), (0.5, 1)),
                   image("circle", color, raycast=True), {"type": "Button", "onClick": bindings}]
            + (extra or []),
            bands("circle") + [obj("Icon", [place((0.5, 0.5), (0, 0), (size * 0.56, size * 0.56)),
                                            image("icon_" + icon)])]),
        obj("Caption", [place((0.5, 0), (0, 0), (size + 36, 44), (0.5, 0)),
                        label(caption, 22, MUTED)]),
    ], active=active)


def coins_pill(name, text_field_name, pos=(-40, -40), width=330, scaled=True, start="0"):
    comps = [place((1, 1), pos, (width, 92), (1, 1))]
    if scaled:
        comps.append({"type": "ScaledUi"})
    return obj(name, comps, [
        obj("Plate", [stretch(), image("plate_pill", [0.02, 0.03, 0.08, 0.62])]),
        obj("Coin", [place((0, 0.5), (48, 0), (76, 76)), image("coin")]),
        obj(text_field_name, [place((0, 0), (40, 0), (-120, 0), anchor_max=(1, 1)),
                              label(start, 38, GOLD, "MiddleRight")]),
    ])


def backdrop(name="Background", active=True):
    return obj(name, [stretch(), image("backdrop")], [
        obj("Shade", [stretch(), image(None, [0.02, 0.03, 0.09, 0.35])]),
    ], active=active)


def modal(name, title, children, size=(1160, 720), active=False, extra=None):
    """A panel over the screen: the dimmed screen takes every press outside the panel."""
    w, h = size
    return obj(name, [stretch()] + (extra or []), [
        obj("Dim", [stretch(), image(None, [0.0, 0.0, 0.03, 0.66], raycast=True)]),
        obj("Shadow", [place((0.5, 0.5), (0, -14), (w + 80, h + 80)),
                       image("shadow_panel", [0, 0, 0, 0.7])]),
        obj("Panel", [place((0.5, 0.5), (0, 0), size), image("plate_panel", PANEL, raycast=True)], [
            text("Title", title, pos=(0, -62), size=(w - 80, 90), font=54, anchor=(0.5, 1),
                 shadow=True),
            obj("Accent", [place((0.5, 1), (0, -118), (min(w * 0.4, 420), 6), (0.5, 1)),
                           image("plate_bar", ORANGE)]),
        ] + children),
    ], active=active)


def lock_overlay(size, hint, toast="Canvas/Toast", name="Lock"):
    """Shown over something locked: a dimmer, the lock and a touch that says what opens it."""
    w, h = size
    s = min(w, h) * 0.38
    return obj(name, [stretch(), image("plate_card" if h > w else "plate_square",
                                       [0.02, 0.02, 0.06, 0.68], raycast=True),
                      {"type": "Button", "onClick": [call(toast, "MenuToast", "Show", hint),
                                                     call("Sounds", "MenuSound", "Play",
                                                          "locked")]}], [
        obj("Badge", [place((0.5, 0.5), (0, 20), (s * 1.5, s * 1.5)),
                      image("circle", [0.02, 0.02, 0.06, 0.75])]),
        obj("LockIcon", [place((0.5, 0.5), (0, 22), (s, s)), image("icon_lock", LOCK_GOLD),
                         {"type": "PaletteSwatch", "role": "lock"}]),
    ])


def toast():
    return obj("Toast", [place((0.5, 0), (0, 230), (1000, 96)),
                         {"type": "MenuToast", "panel": ref("Canvas/Toast/Note"),
                          "message": ref("Canvas/Toast/Note/Text")}], [
        obj("Note", [stretch(), image("plate_pill", [0.02, 0.03, 0.08, 0.92])], [
            obj("Icon", [place((0, 0.5), (60, 0), (54, 54)), image("icon_lock", LOCK_GOLD),
                         {"type": "PaletteSwatch", "role": "lock"}]),
            obj("Text", [place((0, 0), (40, 0), (-140, 0), anchor_max=(1, 1)),
                         label("", 32, WHITE)]),
        ], active=False),
    ])


def loading(name="Loading", caption="Loading..."):
    return obj(name, [stretch(), image(None, [0.02, 0.03, 0.08, 0.96], raycast=True)], [
        obj("Wheel", [place((0.5, 0.5), (0, 70), (120, 120)), image("coin")]),
        text("Text", caption, pos=(0, -40), size=(900, 90), font=56),
    ], active=False)


def services():
    """The objects every scene may be the first to hold; later copies remove themselves."""
    return obj("Services", [], [
        obj("AdService", [{"type": "AdService"}]),
        obj("Analytics", [{"type": "FireBaseAnalyticsManager", "IsLogEnabled": False}]),
        obj("Settings", [{"type": "SettingsEffects"}]),
    ])


def sounds(reward=None):
    s = {"type": "MenuSound"}
    if reward:
        s["rewardClip"] = reward
    return obj("Sounds", [{"type": "AudioSource"}, s])


def canvas(children, first=None):
    nav = {"type": "MenuNavigator"}
    if first:
        nav["firstSelected"] = ref(first)
    return obj("Canvas", [{"type": "Canvas"}, nav], children)


def scene(comment, objects):
    return {"comment": comment + " " + GENERATED, "objects": flatten(objects)}


def header(title, subtitle=None):
    nodes = text("Title", title, pos=(0, -110), size=(1300, 120), font=84, anchor=(0.5, 1),
                 shadow=True)
    if subtitle:
        nodes += text("Subtitle", subtitle, pos=(0, -190), size=(1300, 60), font=34,
                      color=MUTED, anchor=(0.5, 1))
    return obj("Header", [stretch()], nodes)


def back_button(bindings, name="Back"):
    return button(name, "Back", bindings, pos=(60, 60), size=(300, 110), color=SLATE, anchor=(0, 0), pivot=(0, 0), icon="back", sprite="plate_wide",
                  extra=[{"type": "ScaledUi"}])


# ---- consent (build index 0) ----

CONSENT_TEXT = ("We show ads to keep Moto Pursuit free. With your consent, our ad partners may "
                "use data from this device to show you ads that suit you better. Without it, "
                "you still get ads, just less personal ones. You can change your answer at any "
                "time from the main menu.")

POLICY_TEXT = ("Moto Pursuit keeps your progress (coins, opened levels, purchases and settings) "
               "on this device only. To count how the game is played it records which screens "
               "you open and which levels you start, win and lose, without your name or "
               "contacts. Ads come from our ad partners, who follow your consent answer. You can "
               "delete everything by removing the game.")


def consent_scene():
    terms = obj("Terms", [stretch()], [
        obj("Dim", [stretch(), image(None, [0, 0, 0.03, 0.55], raycast=True)]),
        obj("Shadow", [place((0.5, 0.5), (0, -14), (1260, 760)),
                       image("shadow_panel", [0, 0, 0, 0.7])]),
        obj("Panel", [place((0.5, 0.5), (0, 0), (1180, 680)),
                      image("plate_panel", PANEL, raycast=True)], [
            obj("Shield", [place((0.5, 1), (-250, -65), (76, 76)), image("icon_shield", TEAL)]),
            obj("Accent", [place((0.5, 1), (0, -122), (420, 6), (0.5, 1)),
                           image("plate_bar", ORANGE)]),
            text("Title", "Your privacy", pos=(0, -65), size=(900, 90), font=56,
                 anchor=(0.5, 1), shadow=True),
            obj("Body", [place((0.5, 1), (0, -160), (1020, 220), (0.5, 1)),
                         label(CONSENT_TEXT, 36, MUTED, "UpperCenter")]),
            button("Yes", "Yes, I agree", [call("Consent", "UserConsentManager", "OnClickYes")],
                   pos=(230, -170), size=(420, 120), color=GREEN, icon="check"),
            button("No", "No, thanks", [call("Consent", "UserConsentManager", "OnClickNo")],
                   pos=(-230, -170), size=(420, 120), color=SLATE,
                   icon="close"),
            obj("PolicyButton", [place((0.5, 0), (-150, 36), (300, 64)),
                                 image(None, [1, 1, 1, 0], raycast=True),
                                 {"type": "Button", "onClick": [
                                     call("Privacy", "PrivacyPolicyHandler",
                                          "PrivacyPolicyButtonHandler")]}], [
                obj("Text", [stretch(), label("Privacy policy", 32, [0.55, 0.80, 1, 1])]),
                obj("Line", [place((0.5, 0), (0, 10), (210, 3)),
                             image(None, [0.55, 0.80, 1, 0.7])]),
            ]),
            button("PolicyLink", "Read it now", [call("Privacy", "PrivacyPolicyHandler",
                                                      "PrivacyPolicyLinkHandler")],
                   pos=(190, 70), size=(340, 84), color=TEAL, anchor=(0.5, 0),
                   font=32, active=False),
        ]),
    ], active=False)
    policy = modal("Policy", "Privacy policy", [
        obj("Body", [place((0.5, 1), (0, -160), (1080, 260), (0.5, 1)),
                     label(POLICY_TEXT, 34, MUTED, "UpperCenter")]),
        button("Close", "Close", [call("Privacy", "PrivacyPolicyHandler",
                                       "PrivacyPolicyCloseButtonHandler")],
               pos=(0, 90), size=(340, 110), color=ORANGE, anchor=(0.5, 0), icon="close"),
    ], size=(1240, 600))
    background = obj("Background", [stretch(), image("backdrop")], [
        obj("Shade", [stretch(), image(None, [0.02, 0.03, 0.09, 0.25])]),
        text("Logo", "MOTO PURSUIT", pos=(0, 120), size=(1500, 160), font=120, shadow=True),
        text("Tagline", "Chase the gangsters through the city", pos=(0, 20), size=(1200, 60),
             font=38, color=MUTED),
        text("Wait", "Loading...", pos=(0, -140), size=(600, 60), font=34, color=MUTED),
    ])
    privacy_button = button("PrivacyButton", "Privacy", [
        call("Privacy", "PrivacyPolicyHandler", "PrivacyPolicyButtonHandler")],
        pos=(-60, 60), size=(300, 100), color=SLATE, anchor=(1, 0),
        pivot=(1, 0), icon="shield", active=False)
    return scene("The consent question, first at launch (build index 0).", [
        obj("Consent", [{"type": "UserConsentManager", "TermsPanel": ref("Canvas/Terms"),
                         "PrivacyButton": ref("Canvas/PrivacyButton"),
                         "Background": ref("Canvas/Background")}]),
        obj("Privacy", [{"type": "PrivacyPolicyHandler",
                         "_privacyPolicyButton": ref("Canvas/Terms/Panel/PolicyButton"),
                         "_privacyPolicyLink": ref("Canvas/Terms/Panel/PolicyLink"),
                         "_privacyPolicyPanel": ref("Canvas/Policy"),
                         "_privacyPolicyCloseButton": ref("Canvas/Policy/Panel/Close")}]),
        services(),
        canvas([background, terms, policy, privacy_button], first="Canvas/Terms/Panel/Yes"),
    ])


# ---- main menu (build index 1) ----

BONUS_LEVELS = 2


def main_menu_scene():
    M = "Menu"

    def menu(op, arg=None):
        return call(M, "MainMenu", op, arg)

    play = button("Play", "PLAY", [menu("btn_play")], pos=(0, 80), size=(620, 160),
                  color=ORANGE, icon="play", font=76, sprite="plate_pill")
    offers = obj("Offers", [place((0.5, 0.5), (0, -90), (1200, 130)), {"type": "RemoveAdsCheck"}],
                 [
        button("BonusBtn", "Bonus levels", [menu("ActivateObject", ref("Canvas/Bonus"))],
               pos=(-390, 0), size=(360, 120), color=TEAL, icon="star", font=34),
        button("RemoveAdsBtn", "Remove ads", [menu("ActivateObject", ref("Canvas/RemoveAds"))],
               pos=(0, 0), size=(360, 120), color=RED, icon="noads", font=34),
        button("FreeCoins", "Free coins +250", [menu("ShowRewardedVideo")], pos=(390, 0),
               size=(360, 120), color=PURPLE, icon="video", font=30),
    ])
    main = obj("Main", [stretch(), {"type": "ScaledUi"}], [play, offers])
    links = obj("Links", [place((0.5, 0), (0, 100), (1000, 170)), {"type": "ScaledUi"}], [
        round_button("Rate", "star", "Rate us", [menu("rate_us")], (-350, 0)),
        round_button("MoreGames", "bag", "More games", [menu("more_apps")], (-210, 0)),
        round_button("Community", "people", "Community", [menu("open_facebook_page")], (-70, 0)),
        round_button("Videos", "channel", "Videos", [menu("open_youtube_channel")], (70, 0)),
        round_button("Policy", "shield", "Privacy policy", [menu("PrivacyPolicy")], (210, 0)),
        round_button("AdChoices", "eye", "Ad choices",
                     [menu("ActivateObject", ref("Canvas/AdChoice"))], (350, 0), active=False),
    ])
    settings_button = obj("SettingsButton", [
        place((1, 0), (-60, 60), (120, 120), (1, 0)), image("circle", SLATE, raycast=True),
        {"type": "Button", "onClick": [menu("ActivateObject", ref("Canvas/Settings")),
                                       call("Sounds", "MenuSound", "Play", "whoosh")]},
        {"type": "ScaledUi"}],
        bands("circle") + [obj("Icon", [place((0.5, 0.5), (0, 0), (72, 72)),
                                        image("icon_gear")])])

    def bonus_tile(n, x):
        path = "Canvas/Bonus/Panel/Bonus%d" % n
        return obj("Bonus%d" % n, [place((0.5, 0.5), (x, 40), (360, 380))], [
            obj("Shadow", [place((0.5, 0.5), (0, -12), (400, 420)),
                           image("shadow_panel", [0, 0, 0, 0.6])]),
            obj("Picture", [stretch(), image("mission_%d" % (n + 2))]),
            obj("Strip", [place((0.5, 0), (0, 0), (360, 110), (0.5, 0)),
                          image(None, [0.02, 0.03, 0.08, 0.78])]),
            text("Name", "Bonus %d" % n, pos=(0, 62), size=(340, 60), font=44, anchor=(0.5, 0)),
            text("Hint", "A level of its own", pos=(0, 22), size=(340, 40), font=24,
                 color=MUTED, anchor=(0.5, 0)),
            obj("Play", [stretch(), image("frame_card", WHITE, raycast=True),
                         {"type": "Button", "interactable": False,
                          "onClick": [menu("PlayBonus", n)]}], [
                lock_overlay((360, 380), "Win mission 1 to open the bonus levels"),
            ]),
        ])

    bonus = modal("Bonus", "Bonus levels", [
        bonus_tile(1, -210), bonus_tile(2, 210),
        obj("Stuff", [place((0.5, 0), (0, 200), (600, 60))], [
            obj("Icon", [place((0, 0.5), (60, 0), (50, 50)), image("icon_lock", LOCK_GOLD),
                         {"type": "PaletteSwatch", "role": "lock"}]),
            obj("Text", [place((0, 0), (40, 0), (-100, 0), anchor_max=(1, 1)),
                         label("Win mission 1 to open them", 32, MUTED)]),
        ]),
        button("Close", "Close", [menu("DeactivateObject", ref("Canvas/Bonus"))],
               pos=(0, 20), size=(300, 96), color=SLATE, anchor=(0.5, 0),
               icon="close", font=34),
    ], size=(1100, 900))

    remove_ads = modal("RemoveAds", "Remove ads", [
        obj("Icon", [place((0.5, 1), (0, -260), (150, 150)), image("icon_noads", RED)]),
        obj("Body", [place((0.5, 1), (0, -350), (900, 120), (0.5, 1)),
                     label("Play without banners, breaks or videos, for good.", 36, MUTED)]),
        obj("Price", [place((0.5, 1), (0, -460), (600, 80), (0.5, 1))], [
            obj("Coin", [place((0.5, 0.5), (-120, 0), (70, 70)), image("coin")]),
            obj("Amount", [place((0.5, 0.5), (40, 0), (260, 80)), label("8000", 56, GOLD)]),
        ]),
        text("Balance", "Your Coins : 0", pos=(0, -560), size=(800, 50), font=32, color=MUTED,
             anchor=(0.5, 1)),
        button("Buy", "Buy", [menu("removeAds"), menu("RemoveAdsButtonPressed"),
                              menu("DeactivateObject", ref("Canvas/RemoveAds")),
                              menu("DeactivateObject", ref("Canvas/Main/Offers/RemoveAdsBtn")),
                              call("Sounds", "MenuSound", "Play", "purchase")],
               pos=(190, 50), size=(340, 110), color=GREEN, anchor=(0.5, 0),
               icon="check", interactable=False),
        button("Cancel", "Not now", [menu("DeactivateObject", ref("Canvas/RemoveAds"))],
               pos=(-190, 50), size=(340, 110), color=SLATE, anchor=(0.5, 0),
               icon="close"),
    ], size=(1040, 800))

    exit_dialog = modal("Exit", "Leave the game?", [
        obj("Body", [place((0.5, 1), (0, -170), (800, 120), (0.5, 1)),
                     label("The gangsters will still be out there.", 36, MUTED)]),
        button("Yes", "Quit", [menu("btn_yes")], pos=(-180, 60), size=(300, 110), color=RED, anchor=(0.5, 0), icon="close"),
        button("No", "Stay", [menu("btn_no")], pos=(180, 60), size=(300, 110), color=GREEN, anchor=(0.5, 0), icon="check"),
    ], size=(900, 480))

    ad_choice = modal("AdChoice", "Ad choices", [
        obj("Body", [place((0.5, 1), (0, -160), (960, 200), (0.5, 1)),
                     label(CONSENT_TEXT, 32, MUTED, "UpperCenter")]),
        button("Yes", "Personal ads", [call("Privacy", "UserConsentManager", "OnClickYes")],
               pos=(-215, 160), size=(390, 110), color=GREEN, anchor=(0.5, 0),
               icon="check", font=34),
        button("No", "Less personal", [call("Privacy", "UserConsentManager", "OnClickNo")],
               pos=(215, 160), size=(390, 110), color=SLATE, anchor=(0.5, 0),
               icon="close", font=34),
        button("Close", "Close", [menu("DeactivateObject", ref("Canvas/AdChoice"))],
               pos=(0, 40), size=(260, 90), color=SLATE, anchor=(0.5, 0),
               font=32),
    ], size=(1100, 620))

    return scene("The main menu (build index 1).", [
        obj(M, [{"type": "AudioSource"},
                {"type": "MainMenu", "loadingScreen": ref("Canvas/Loading"),
                 "playmode": ref("Canvas/Main"),
                 "removeAdsPanelBtn": ref("Canvas/RemoveAds/Panel/Buy"),
                 "exitDialogue": ref("Canvas/Exit"),
                 "UIobjects": [ref("Canvas/Main"), ref("Canvas/Links")],
                 "buttonSound": SOUND_CLICK,
                 "backGorundMusic": ref("BackgroundMusic"),
                 "removeAdsPrice": 8000, "freeCoinsOnVideo": 250,
                 "RewardedVideoObjects": [ref("Canvas/Main/Offers/FreeCoins")],
                 "coinsText": ref("Canvas/RemoveAds/Panel/Balance"),
                 "coinsTextMain": ref("Canvas/Coins/Count"),
                 "BonusUnlockStuff": ref("Canvas/Bonus/Panel/Stuff"),
                 "BonusLevels": [ref("Canvas/Bonus/Panel/Bonus%d/Play" % n)
                                 for n in range(1, BONUS_LEVELS + 1)]}]),
        obj("Privacy", [{"type": "UserConsentManager", "TermsPanel": ref("Canvas/AdChoice"),
                         "PrivacyButton": ref("Canvas/Links/AdChoicesGroup")}]),
        obj("BackgroundMusic", [{"type": "AudioSource", "clip": MENU_MUSIC, "loop": True,
                                 "playOnAwake": True, "volume": 0.6}]),
        sounds(reward="coin"),
        services(),
        canvas([
            backdrop(),
            obj("Header", [stretch()],
                text("Title", "MOTO", pos=(-500, -150), size=(860, 150), font=118,
                     anchor=(0.5, 1), align="MiddleRight", shadow=True)
                + text("Title2", "PURSUIT", pos=(340, -150), size=(760, 150), font=118,
                       color=ORANGE, anchor=(0.5, 1), align="MiddleLeft", shadow=True)
                + text("Tagline", "Chase the gangsters through the city", pos=(0, -250),
                       size=(1200, 60), font=38, color=MUTED, anchor=(0.5, 1))),
            coins_pill("Coins", "Count", width=280),
            main, links, settings_button,
            bonus, remove_ads, settings_panel(), ad_choice, exit_dialog,
            toast(), loading(),
        ], first="Canvas/Main/Play"),
    ])


def settings_panel():
    P = "Canvas/Settings/Panel"
    S = "Canvas/Settings"

    def op(name, arg=None):
        return call(S, "SettingsPanel", name, arg)

    def row(name, icon, caption, y, controls):
        return obj(name, [place((0.5, 1), (0, y), (1240, 110), (0.5, 1))], [
            obj("Icon", [place((0, 0.5), (60, 0), (60, 60)), image("icon_" + icon, MUTED)]),
            obj("Caption", [place((0, 0.5), (380, 0), (520, 80)),
                            label(caption, 36, WHITE, "MiddleLeft")]),
        ] + controls)

    def stepper(name, minus, plus, value_text, x=240, bar=None):
        nodes = [button("Less", None, [op(name, minus)], pos=(x - 260, 0), size=(96, 96),
                        color=SLATE, sprite="circle",
                        children=[obj("Sign", [stretch(), label("\u2013", 60, WHITE)])]),
                 button("More", None, [op(name, plus)], pos=(x + 260, 0), size=(96, 96),
                        color=SLATE, sprite="circle",
                        children=[obj("Sign", [stretch(), label("+", 60, WHITE)])])]
        if bar:
            nodes.append(obj(bar, [place((0.5, 0.5), (x, -26), (360, 18))], [
                obj("Back", [stretch(), image("plate_bar", [1, 1, 1, 0.15])]),
                obj("Fill", [stretch(), image("plate_bar", ORANGE, fillMethod="Horizontal",
                                              fillAmount=0.8)]),
            ]))
        nodes.append(obj("Value", [place((0.5, 0.5), (x, 12 if bar else 0), (300, 70)),
                                   label(value_text, 40, GOLD)]))
        return nodes

    def choice(name, caption, bindings, x, width=300, preview=None):
        return button(name, caption, bindings, pos=(x, 0), size=(width, 96), color=SLATE, font=30, sprite="plate_wide", children=preview)

    def swatch(name, role, x, size=(70, 24), sprite="plate_bar"):
        return obj(name, [place((0.5, 0.5), (x, 0), size), image(sprite, WHITE),
                          {"type": "PaletteSwatch", "role": role}])

    return modal("Settings", "Settings", [
        row("Size", "textsize", "Interface size", -150,
            stepper("ChangeUiScale", -25, 25, "100 %")),
        row("Controls", "thumb", "Controls", -275, [
            choice("TwoHands", "Two hands", [op("SetControlLayout", 0)], 120),
            choice("OneHand", "One hand", [op("SetControlLayout", 1)], 440),
        ]),
        row("Colours", "eye", "Colours", -400, [
            choice("Standard", "Standard", [op("SetColorBlindPalette", False)], 120),
            choice("ColorBlind", "Colour-blind safe", [op("SetColorBlindPalette", True)], 440,
                   width=330),
        ]),
        obj("Swatches", [place((0.5, 1), (0, -485), (1240, 50), (0.5, 1))], [
            obj("Caption", [place((0, 0.5), (380, 0), (520, 40)),
                            label("Health, enemies, locks:", 26, MUTED, "MiddleLeft")]),
            swatch("Player", "playerHealth", 40),
            swatch("Enemy", "enemyHealth", 130),
            swatch("Marker", "enemyMarker", 210, (30, 30), "circle"),
            obj("Lock", [place((0.5, 0.5), (280, 0), (44, 44)), image("icon_lock", WHITE),
                         {"type": "PaletteSwatch", "role": "lock"}]),
        ]),
        row("Music", "music", "Music", -545,
            stepper("ChangeMusicVolume", -10, 10, "80 %", bar="Bar")),
        row("Sound", "sound", "Sound", -670,
            stepper("ChangeSoundVolume", -10, 10, "100 %", bar="Bar")),
        row("Quality", "gear", "Graphics", -795,
            stepper("ChangeQuality", -1, 1, "Medium")),
        button("Done", "Done", [call("Menu", "MainMenu", "DeactivateObject", ref(S))],
               pos=(0, 36), size=(320, 100), color=ORANGE, anchor=(0.5, 0),
               icon="check"),
    ], size=(1300, 1060), extra=[{"type": "AudioSource"}, {
        "type": "SettingsPanel", "buttonSound": SOUND_CLICK,
        "uiScaleText": ref(P + "/Size/Value"),
        "qualityText": ref(P + "/Quality/Value"),
        "musicText": ref(P + "/Music/Value"), "soundText": ref(P + "/Sound/Value"),
        "musicBar": ref(P + "/Music/Bar/Fill"), "soundBar": ref(P + "/Sound/Bar/Fill"),
        "twoHandsChoice": ref(P + "/Controls/TwoHands"),
        "oneHandChoice": ref(P + "/Controls/OneHand"),
        "paletteStandardChoice": ref(P + "/Colours/Standard"),
        "paletteColorBlindChoice": ref(P + "/Colours/ColorBlind"),
        "chosenColor": ORANGE, "otherColor": SLATE}])


# ---- player selection (build index 2): tools/scenes/make_selection.py ----


# ---- mission selection (build index 3) ----

MISSIONS = [
    ("Downtown", "Levels 1 - 5"),
    ("Harbour Run", "Levels 6 - 10"),
    ("Night Raid", "Levels 11 - 15"),
    ("Desert Road", "Levels 16 - 20"),
]


def mission_selection_scene():
    C = "Selection"

    def ms(op, arg=None):
        return call(C, "MissionSelection", op, arg)

    cards = []
    for i, (title, levels) in enumerate(MISSIONS):
        n = i + 1
        x = -630 + 420 * i
        cards.append(obj("Card%d" % n, [place((0.5, 0.5), (x, -10), (380, 520))], [
            obj("Shadow", [place((0.5, 0.5), (0, -14), (420, 560)),
                           image("shadow_panel", [0, 0, 0, 0.6])]),
            obj("Plate", [stretch(), image("plate_card", PANEL)]),
            obj("Picture", [place((0.5, 1), (0, -14), (352, 250), (0.5, 1)),
                            image("mission_%d" % n)]),
            text("Number", "MISSION %d" % n, pos=(0, 200), size=(360, 50), font=30,
                 color=GOLD, anchor=(0.5, 0)),
            text("Name", title, pos=(0, 130), size=(360, 70), font=46, anchor=(0.5, 0)),
            text("Levels", levels, pos=(0, 80), size=(360, 44), font=28, color=MUTED,
                 anchor=(0.5, 0)),
            obj("Mission%d" % n, [stretch(), image("frame_card", WHITE, raycast=True),
                                  {"type": "Button", "interactable": False,
                                   "onClick": [ms("ChangeScene", "Mission%d" % n)]}], [
                lock_overlay((380, 520), "Win mission %d to open mission %d" % (n - 1, n)
                             if n > 1 else "Mission 1 is always open"),
            ]),
        ]))
    buttons = obj("Buttons", [stretch()], [
        back_button([ms("OnBtnBack")]),
        button("UnlockAll", "Unlock all levels", [ms("ActivateObject", ref("Canvas/Unlock")),
                                                  call("Sounds", "MenuSound", "Play", "whoosh")],
               pos=(-230, 60), size=(440, 110), color=TEAL, anchor=(0.5, 0),
               icon="lock", font=34, extra=[{"type": "ScaledUi"}]),
        button("FreeCoins", "Free coins +250", [ms("ShowRewardedVideo")], pos=(230, 60),
               size=(440, 110), color=PURPLE, anchor=(0.5, 0), icon="video",
               font=34, extra=[{"type": "ScaledUi"}]),
    ])
    unlock = modal("Unlock", "Unlock all levels", [
        obj("Body", [place((0.5, 1), (0, -170), (900, 120), (0.5, 1)),
                     label("Open all four missions and their twenty levels at once.", 36,
                           MUTED)]),
        obj("Price", [place((0.5, 1), (0, -300), (600, 80), (0.5, 1))], [
            obj("Coin", [place((0.5, 0.5), (-120, 0), (70, 70)), image("coin")]),
            obj("Amount", [place((0.5, 0.5), (40, 0), (260, 80)), label("5000", 56, GOLD)]),
        ]),
        button("Buy", "Buy", [ms("UnlockLevels"), ms("UnlockLevelsButtonPressed"),
                              ms("DeactivateObject", ref("Canvas/Unlock")),
                              call("Sounds", "MenuSound", "Play", "unlock")],
               pos=(190, 50), size=(340, 110), color=GREEN, anchor=(0.5, 0),
               icon="check", interactable=False),
        button("Cancel", "Not now", [ms("DeactivateObject", ref("Canvas/Unlock"))],
               pos=(-190, 50), size=(340, 110), color=SLATE, anchor=(0.5, 0),
               icon="close"),
    ], size=(1040, 640))
    return scene("The mission selection (build index 3).", [
        obj(C, [{"type": "AudioSource"},
                {"type": "MissionSelection", "buttonSound": SOUND_CLICK,
                 "loading": ref("Canvas/Loading"), "bg": ref("Canvas/Background"),
                 "scroll": ref("Canvas/Missions"), "btns": ref("Canvas/Buttons"),
                 "levelsContent": [ref("Canvas/Missions/Card%d/Mission%d" % (n, n))
                                   for n in range(1, 5)],
                 "unlockLevelsPrice": 5000,
                 "coinsText": ref("Canvas/Coins/Count"),
                 "unLockLevelMainBtn": ref("Canvas/Buttons/UnlockAll"),
                 "unLockLevelPanelBtn": ref("Canvas/Unlock/Panel/Buy"),
                 "RewardedVideoObjects": [ref("Canvas/Buttons/FreeCoins")],
                 "freeCoinsOnVideo": 250}]),
        sounds(reward="coin"),
        services(),
        canvas([
            backdrop(),
            header("SELECT A MISSION"),
            coins_pill("Coins", "Count", width=470, start="Your Coins : 0"),
            obj("Missions", [stretch()], cards),
            buttons, unlock, toast(), loading(),
        ], first="Canvas/Missions/Card1/Mission1"),
    ])


# ---- level selection (build index 4, "LevelSelection") ----

def level_selection_scene():
    C = "Selection"

    def ls(op, arg=None):
        return call(C, "LevelSelection", op, arg)

    tiles = []
    for j in range(5):
        n = j + 1
        x = -600 + 300 * j
        tiles.append(obj("Tile%d" % n, [place((0.5, 0.5), (x, 10), (260, 300))], [
            obj("Shadow", [place((0.5, 0.5), (0, -12), (300, 340)),
                           image("shadow_panel", [0, 0, 0, 0.6])]),
            obj("Plate", [stretch(), image("plate_card", PANEL)]),
            obj("Top", [place((0.5, 1), (0, -12), (236, 190), (0.5, 1)),
                        image("plate_square", [0.96, 0.52, 0.10, 0.9])]),
            text("Number", str(n), pos=(0, -105), size=(236, 170), font=130, anchor=(0.5, 1),
                 shadow=True),
            text("Caption", "LEVEL", pos=(0, 40), size=(236, 50), font=34, color=MUTED,
                 anchor=(0.5, 0)),
            obj("Level%d" % n, [stretch(), image("frame_card", WHITE, raycast=True),
                                {"type": "Button", "interactable": False,
                                 "onClick": [ls("OnBtnLevel", "Level%d" % n)]}], [
                lock_overlay((260, 300), "Win level %d of this mission first" % (n - 1)
                             if n > 1 else "Win the mission before it first"),
            ]),
        ]))
    buttons = obj("Buttons", [stretch()], [
        back_button([ls("OnBtnBack")]),
        button("Guns", "Guns", [ls("SceneChange", 5)], pos=(-60, 60), size=(300, 110),
               color=SLATE, anchor=(1, 0), pivot=(1, 0), icon="gun",
               extra=[{"type": "ScaledUi"}]),
        button("WatchVideo", "Watch a video: open the next level", [ls("ShowRewardedVideo")],
               pos=(0, 60), size=(720, 110), color=PURPLE, anchor=(0.5, 0),
               icon="video", font=32, extra=[{"type": "ScaledUi"}]),
    ])
    return scene("The level selection (build index 4).", [
        obj(C, [{"type": "AudioSource"},
                {"type": "LevelSelection", "buttonSound": SOUND_CLICK,
                 "loading": ref("Canvas/Loading"),
                 "levelsContent": [ref("Canvas/Levels/Tile%d/Level%d" % (n, n))
                                   for n in range(1, 6)],
                 "watchVideoPanel": ref("Canvas/Buttons/WatchVideo")},
                {"type": "LevelNumbers",
                 "numbers": [ref("Canvas/Levels/Tile%d/Number" % n) for n in range(1, 6)],
                 "shadows": [ref("Canvas/Levels/Tile%d/NumberShadow" % n)
                             for n in range(1, 6)]}]),
        sounds(reward="unlock"),
        services(),
        canvas([
            backdrop(),
            header("SELECT A LEVEL", "Win a level to open the next one"),
            obj("Levels", [stretch()], tiles),
            buttons, toast(), loading(),
        ], first="Canvas/Levels/Tile1/Level1"),
    ])


# ---- gun selection (build index 5): tools/scenes/make_selection.py ----


# ---- the registry ----

LEVEL_POSITIONS = 5


def registry():
    scenes = [
        {"name": "Consent", "file": "scenes/consent.json", "buildIndex": 0},
        {"name": "main", "file": "scenes/main_menu.json", "buildIndex": 1},
        {"name": "PlayerSelection", "file": "scenes/player_selection.json", "buildIndex": 2},
        {"name": "MissionSelection", "file": "scenes/mission_selection.json", "buildIndex": 3},
        {"name": "LevelSelection", "file": "scenes/level_selection.json", "buildIndex": 4,
         "aliases": ["levelSelection"]},
        {"name": "GunSelection", "file": "scenes/gun_selection.json", "buildIndex": 5},
        {"name": "AnimationScene", "file": "scenes/animation_scene.json"},
    ]
    scenes += ["level%d" % k for k in range(1, LEVEL_POSITIONS + 1)]
    scenes += [{"name": "Level%d" % n, "file": "scenes/bonus_level%d.json" % n}
               for n in range(1, BONUS_LEVELS + 1)]
    return {
        "comment": "Build order of the scenes. The first six are pinned: the moves between the "
                   "screens count on them (Back goes to the index before). \"level\" + 1..5 "
                   "are the level positions of every mission, \"Level\" + n the bonus levels: "
                   "names are exact, so they stay apart. " + GENERATED,
        "scenes": scenes,
    }


LINKS = {
    "comment": "The game's outbound addresses; each must be an http or https address.",
    "gameStorePage": "https://play.example.com/store/apps/moto-pursuit",
    "developerStorePage": "https://play.example.com/store/developer/moto-pursuit-studio",
    "socialPage": "https://social.example.com/motopursuit",
    "videoChannel": "https://video.example.com/@motopursuit",
    "privacyPolicy": "https://www.example.com/moto-pursuit/privacy",
}


# ---- writing ----

def write(path, doc):
    text_ = json.dumps(doc, indent=1, ensure_ascii=False)
    # Keep number lists (positions, colours) on one line.
    text_ = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]",
                   lambda m: "[" + " ".join(m.group(1).split()) + "]", text_)
    with open(path, "w") as f:
        f.write(text_ + "\n")


def main():
    write(os.path.join(SCENES, "consent.json"), consent_scene())
    write(os.path.join(SCENES, "main_menu.json"), main_menu_scene())
    write(os.path.join(SCENES, "mission_selection.json"), mission_selection_scene())
    write(os.path.join(SCENES, "level_selection.json"), level_selection_scene())
    write(os.path.join(CONTENT, "registry.json"), registry())
    os.makedirs(os.path.join(CONTENT, "settings"), exist_ok=True)
    write(os.path.join(CONTENT, "settings", "links.json"), LINKS)


if __name__ == "__main__":
    main()
