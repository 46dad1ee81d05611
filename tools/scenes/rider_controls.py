#!/usr/bin/env python3
"""The on-screen control sets of a level scene, as scene-file objects.

A level script puts what these functions return among the children of the level's Canvas:

    from rider_controls import rider_controls
    canvas["children"].append(rider_controls(fire_held=[bind("Robot", "RobotPlay", "FireAction")]))

and lists the set's root in GameSetup.GamePlayObjects (so it shows with the play screen) and its
Pause in GameSetup.pauseButton. rider_controls() is the motorbike's set (BikeUIControls on its
root), aircraft_controls() the set of a level where the player flies (PlayerController on the
aircraft). Both are laid out for two thumbs; every control also has its place for one thumb
(OneHandPlacement), and ControlSetLayout on the root picks the layout and the interface size
from the player's settings when the level opens.

Every control is a PressBinding (held: 1 or true while a finger or key holds it, 0 or false on
release) or a Button (a click), with the desktop keys that work it (ControlKeys). Escape (and a
controller's B, Back or Start) pauses through GameSetup itself, so the Pause button takes no key.

Run as a script from the repository root to write the fixture scenes of the controls' tests:
    python3 tools/scenes/rider_controls.py
"""
import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

LABEL = [1, 1, 1, 0.95]
# Semi-transparent, so the street shows through; each kind of control has its own tint.
STEER = [0.85, 0.9, 1.0, 0.30]
GAS = [0.2, 0.8, 0.4, 0.50]
BRAKE = [0.9, 0.25, 0.2, 0.50]
HAND_BRAKE = [1.0, 0.78, 0.15, 0.45]
BOOST = [0.25, 0.6, 1.0, 0.50]
FIRE = [1.0, 0.45, 0.1, 0.55]
SMALL = [0.08, 0.1, 0.16, 0.55]
PANEL_DIM = [0, 0, 0, 0.6]
PANEL_BG = [0.05, 0.07, 0.12, 0.92]
OFFER = [1.0, 0.55, 0.1, 1]
PLAIN = [0.25, 0.32, 0.45, 1]

# The keys of each control. The arrows belong to the flight stick where there is one, so the
# aircraft's set binds none; I, J, K, L stay with the walking stick; F11 and F12 are the
# window's own.
KEYS = {
    "Throttle": ["W", "Up", "PadRT"],
    "Brake": ["S", "Down", "PadLT"],
    "SteerLeft": ["A", "Left"],
    "SteerRight": ["D", "Right"],
    "HandBrake": ["Space"],
    "Boost": ["Shift", "PadLB"],
    "Fire": ["F", "Control", "PadRB"],
    "CameraSwitch": ["C", "PadY"],
    "NosOffer": ["N", "PadR3"],
    "NosBack": ["N", "PadR3"],
    "NosNoThanks": ["Enter"],
    "NosUnlock": ["U"],
    "NosVideo": ["V"],
    "Weapon": ["Q", "PadLB"],
}


def bind(target, component, operation, argument=None):
    b = {"target": {"ref": target}, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def place(anchor, pos, size, anchor_max=None):
    return {"type": "RectPlacement", "anchorMin": list(anchor),
            "anchorMax": list(anchor_max or anchor), "position": list(pos), "size": list(size)}


def stretch():
    return place((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def label(text, font):
    return {"name": "Label", "components": [
        stretch(), {"type": "Text", "text": text, "fontSize": font, "color": LABEL}]}


def one_hand(anchor=(1, 0), pos=(0, 0), size=None, shown=True, latching=False):
    o = {"type": "OneHandPlacement", "anchor": list(anchor), "position": list(pos)}
    if size is not None:
        o["size"] = list(size)
    if not shown:
        o["shown"] = False
    if latching:
        o["latching"] = True
    return o


def held(name, text, color, anchor, pos, size, down, up, font=44, hand=None, held_list=None):
    """A hold-to-press control: `down` bindings when pressed, `up` when let go."""
    press = {"type": "PressBinding", "onPointerDown": down, "onPointerUp": up}
    if held_list:
        press["whileHeld"] = held_list
    comps = [place(anchor, pos, size), {"type": "Image", "color": color}, press,
             {"type": "ControlKeys", "keys": KEYS[name]}]
    if hand is not None:
        comps.append(hand)
    return {"name": name, "components": comps, "children": [label(text, font)]}


def clicked(name, text, color, anchor, pos, size, bindings, font=40, keys=True, hand=None,
            active=True):
    comps = [place(anchor, pos, size), {"type": "Image", "color": color},
             {"type": "Button", "onClick": bindings}]
    if keys and name in KEYS:
        comps.append({"type": "ControlKeys", "keys": KEYS[name]})
    if hand is not None:
        comps.append(hand)
    o = {"name": name, "components": comps, "children": [label(text, font)]}
    if not active:
        o["active"] = False
    return o


def pedal(name, text, color, anchor, pos, size, bikeui, operation, on, off, **kw):
    return held(name, text, color, anchor, pos, size, [bind(bikeui, "BikeUIControls", operation, on)],
                [bind(bikeui, "BikeUIControls", operation, off)], **kw)


def top_right(root, setup, camera_binding, extra=()):
    """Pause and the camera switch in the top right corner, for either set."""
    out = []
    if setup:
        out.append(clicked("Pause", "II", SMALL, (1, 1), (-95, -95), (130, 130),
                           [bind(setup, "GameSetup", "Pause")], font=52, keys=False))
    out.append(clicked("CameraSwitch", "CAM", SMALL, (1, 1), (-95, -235), (130, 130),
                       [camera_binding], font=36))
    out.extend(extra)
    return out


def nitro_panel(root):
    ui = root
    buttons = [
        clicked("NosUnlock", "Unlock nitro", OFFER, (0.5, 0.5), (-190, -40), (340, 100),
                [bind(ui, "BikeUIControls", "unlock_Nos_pressed")]),
        clicked("NosVideo", "Watch a video", OFFER, (0.5, 0.5), (190, -40), (340, 100),
                [bind(ui, "BikeUIControls", "ShowRewardedVideo")]),
        clicked("NosNoThanks", "No thanks", PLAIN, (0.5, 0.5), (-190, -180), (340, 90),
                [bind(ui, "BikeUIControls", "Nos_panel_false")], font=36),
        clicked("NosBack", "Back", PLAIN, (0.5, 0.5), (190, -180), (340, 90),
                [bind(ui, "BikeUIControls", "nos_panel_backbutton")], font=36),
    ]
    box = {"name": "Box", "components": [place((0.5, 0.5), (0, 0), (880, 560)),
                                         {"type": "Image", "color": PANEL_BG}],
           "children": [
               {"name": "Title", "components": [
                   place((0.5, 0.5), (0, 190), (800, 90)),
                   {"type": "Text", "text": "Nitro boost", "fontSize": 64,
                    "color": [1, 0.8, 0.2, 1]}]},
               {"name": "Body", "components": [
                   place((0.5, 0.5), (0, 90), (800, 90)),
                   {"type": "Text", "text": "Leave them behind: unlock nitro for this chase.",
                    "fontSize": 34, "color": LABEL}]},
           ] + buttons}
    # Over everything else of the set, so it takes every press while it is open.
    return {"name": "NosPanel", "active": False,
            "components": [stretch(), {"type": "Image", "color": PANEL_DIM}], "children": [box]}


def rider_controls(root="Canvas/RiderControls", camera="MainCamera", setup="MainCamera",
                   fire_down=(), fire_up=(), fire_held=(), joystick=True, anim_damp=0.1):
    """The motorbike's control set, its root at `root` (the name is its last part).

    `camera` holds the chase camera (CameraFollow), `setup` the level controller (GameSetup, for
    the pause; None leaves the pause button out). The fire button runs `fire_down` when pressed,
    `fire_up` when let go and `fire_held` every frame while held (the robot's
    RobotPlay.FireAction there fires a volley whenever its cool-down allows).
    """
    ui = root
    controls = [
        # Left thumb: steering, and the walking stick of the rider's animation above it.
        pedal("SteerLeft", "<", STEER, (0, 0), (160, 230), (230, 230), ui, "BikeSteer", -1, 0,
              font=72, hand=one_hand(pos=(-600, 190), size=(210, 210))),
        pedal("SteerRight", ">", STEER, (0, 0), (420, 230), (230, 230), ui, "BikeSteer", 1, 0,
              font=72, hand=one_hand(pos=(-375, 190), size=(210, 210))),
        # Right thumb: the pedals, the hand brake and the boost, and the fire button.
        pedal("Throttle", "GAS", GAS, (1, 0), (-160, 265), (240, 300), ui, "BikeAccelForward", 1,
              0, font=48, hand=one_hand(pos=(-600, 440), size=(210, 220), latching=True)),
        pedal("Brake", "BRAKE", BRAKE, (1, 0), (-420, 215), (220, 200), ui, "BikeAccelBack", 1, 0,
              hand=one_hand(pos=(-375, 420), size=(200, 180))),
        pedal("HandBrake", "DRIFT", HAND_BRAKE, (1, 0), (-640, 190), (200, 150), ui,
              "BikeHandBrake", True, False, font=38,
              hand=one_hand(pos=(-600, 640), size=(180, 130))),
        pedal("Boost", "BOOST", BOOST, (1, 0), (-640, 390), (200, 150), ui, "BikeShift", True,
              False, font=38, hand=one_hand(pos=(-150, 365), size=(200, 100))),
        held("Fire", "FIRE", FIRE, (1, 0), (-420, 460), (210, 210), list(fire_down),
             list(fire_up), held_list=list(fire_held), font=48,
             hand=one_hand(pos=(-150, 200), size=(220, 220))),
    ]
    if joystick:
        controls.append({"name": "LeftJoyStick", "components": [
            place((0, 0), (290, 530), (280, 280)),
            {"type": "GestureJoystick", "joystickName": "LeftJoyStick", "radius": 100,
             "deadZone": 0.12},
            {"type": "JoystickEvent", "animTransDamp": anim_damp},
            one_hand(shown=False)]})
    offer = clicked("NosOffer", "NOS", OFFER, (1, 1), (-265, -95), (150, 110),
                    [bind(ui, "BikeUIControls", "Nos_panel_true")], font=40)
    controls += top_right(root, setup, bind(camera, "CameraFollow", "cameraSwitch"), [offer])
    controls.append(nitro_panel(root))
    return {"name": root.split("/")[-1], "components": [
        stretch(),
        {"type": "BikeUIControls", "NosPanel": {"ref": root + "/NosPanel"},
         "nosbtn2": {"ref": root + "/NosOffer"}},
        {"type": "ControlSetLayout"}], "children": controls}


def aircraft_controls(root="Canvas/FlightControls", plane="Player", setup="MainCamera"):
    """The aircraft's control set: the flight stick the aircraft controls read by its axis names,
    the fire button (held), the camera and weapon switches and the pause."""
    pc = "PlayerController"
    controls = [
        {"name": "FlightStick", "components": [
            place((0, 0), (300, 300), (440, 440)),
            {"type": "AxisJoystick", "horizontalAxisName": "PlaneHorizontal",
             "verticalAxisName": "PlaneVertical", "radius": 150, "deadZone": 0.1},
            one_hand(pos=(-520, 300), size=(400, 400))]},
        held("Fire", "FIRE", FIRE, (1, 0), (-190, 220), (260, 260),
             [bind(plane, pc, "Fire", True)], [bind(plane, pc, "Fire", False)], font=52,
             hand=one_hand(pos=(-150, 620), size=(200, 160), latching=True)),
        clicked("Weapon", "WEAPON", SMALL, (1, 0), (-190, 470), (220, 120),
                [bind(plane, pc, "SwitchWeaponButton")], font=34,
                hand=one_hand(pos=(-150, 110), size=(200, 100))),
    ]
    controls += top_right(root, setup, bind(plane, pc, "SwitchCamera"))
    return {"name": root.split("/")[-1],
            "components": [stretch(), {"type": "ControlSetLayout"}], "children": controls}


# ---- the fixture scenes of the controls' tests ----

def controls_fixture(robot=False):
    """A rider on a pad with every camera and control of a bike level. The tests' copy fires a
    stand-in gun (their own bullet); with `robot` the fire button works the game's robot, whose
    bolts need the game's content folder."""
    fire = [bind("Robot", "RobotPlay" if robot else "WeaponController",
                 "FireAction" if robot else "launch")]
    canvas = {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Minimap", "components": [
            place((0, 1), (190, -190), (300, 300)),
            {"type": "Minimap", "camera": {"ref": "MinimapRig/MinimapCamera", "component": "Camera"}}]},
        rider_controls(setup=None, fire_held=fire),
    ]}
    bike = {"name": "Player", "tag": "Player", "components": [
        {"type": "Rigidbody", "mass": 220, "angularDrag": 0},
        {"type": "BoxCollider", "size": [0.5, 0.8, 2.0], "center": [0, 0.75, 0]},
        {"type": "MotorbikeController", "leanNode": {"ref": "Player/Model"}}],
        "children": [
            {"name": "Model", "children": [
                {"name": "Rider", "position": [0, 1.1, -0.1], "components": [
                    {"type": "ParameterAnimation"}]}]},
            {"name": "FarTarget", "position": [0, 1.0, 0]},
            {"name": "NearTarget", "position": [0, 1.3, 0.3]}]}
    return {
        "comment": "Written by tools/scenes/rider_controls.py. A bike level's cameras and controls "
                   "on a flat pad: the rider on the motorbike controller at the origin facing +Z, "
                   "the chase camera on MainCamera with its far and near targets, the minimap rig "
                   "over the rider, a spinning sign, a stand-in for the robot's gun (the fire "
                   "button launches it while held), and the rider's control set under Canvas "
                   "(without the pause, which needs the level controller).",
        "objects": [
            {"name": "MainCamera", "tag": "MainCamera", "position": [0, 3, -8], "components": [
                {"type": "Camera", "farClip": 600},
                {"type": "CameraFollow", "target": {"ref": "Player/FarTarget"},
                 "targetArray": [{"ref": "Player/FarTarget"}, {"ref": "Player/NearTarget"}]}]},
            {"name": "Ground", "position": [0, -0.5, 0], "components": [
                {"type": "Rigidbody", "isKinematic": True},
                {"type": "BoxCollider", "size": [1200, 1, 1200]}]},
            bike,
            {"name": "Robot", "position": [0, 1, -3], "components": [
                {"type": "RobotPlay", "bulletPrefab": {"template": "RobotBullet"},
                 "bulletSpawnPoints": [{"ref": "Robot"}], "FireSpeed": 4000, "shootRate": 0.5}]
             if robot else [
                {"type": "WeaponController"},
                {"type": "AircraftWeapon", "weaponName": "robot gun",
                 "bullet": {"template": "PackagesPlaneBullet"}, "fireRate": 2, "speed": 80,
                 "lifetime": 0.5, "inheritVelocity": False}]},
            {"name": "Sign", "position": [6, 3, 20], "rotation": [0, 30, 0], "components": [
                {"type": "ObjectRotation", "speed": 90, "y": True}]},
            {"name": "ParkedRider", "position": [-8, 0, 4],
             "comment": "The second selectable rider, for the minimap's choice of rider."},
            {"name": "MinimapRig", "components": [
                {"type": "MiniMapCameraFollow", "height": 60, "rotataion": True,
                 "target": {"ref": "Player/FarTarget"},
                 "player": [{"ref": "Player"}, {"ref": "ParkedRider"}]}],
             "children": [{"name": "MinimapCamera", "rotation": [90, 0, 0], "components": [
                 {"type": "Camera", "orthographic": True, "orthographicSize": 40, "depth": -1,
                  "targetTexture": "minimap", "targetWidth": 256, "targetHeight": 256}]}]},
            canvas,
        ]}


def flight_fixture():
    """The player's aircraft with its kit and aircraft controls."""
    return {
        "comment": "Written by tools/scenes/rider_controls.py. The player's aircraft 60 m over a "
                   "2 km ground flying +Z, with the aircraft kit (flight, weapons: fast guns and "
                   "a rocket, two cockpit cameras listed by its indicator), the aircraft "
                   "controls and camera set-up, the chase camera under the camera manager, "
                   "a parked aircraft with guns but no flight controller, and the aircraft's "
                   "control set under Canvas.",
        "objects": [
            {"name": "Ground", "position": [0, -0.5, 0], "components": [
                {"type": "Rigidbody", "isKinematic": True},
                {"type": "BoxCollider", "size": [2000, 1, 2000]}]},
            {"name": "ChaseCamera", "tag": "MainCamera", "position": [0, 64, -14],
             "components": [{"type": "Camera"}]},
            {"name": "CameraRig", "components": [
                {"type": "AircraftCameraManager", "cameras": [{"ref": "ChaseCamera"}]}]},
            {"name": "Player", "tag": "Player", "position": [0, 60, 0], "components": [
                {"type": "Rigidbody", "mass": 1000, "angularDrag": 0},
                {"type": "BoxCollider", "size": [1.2, 1.5, 7], "center": [0, 1.5, 0]},
                {"type": "AircraftController"},
                {"type": "WeaponController"},
                {"type": "CockpitIndicator", "cockpitCameras": [
                    {"ref": "Player/Cockpit"}, {"ref": "Player/Tail"}]},
                {"type": "PlayerController"},
                {"type": "PlayerManager"}],
             "children": [
                 {"name": "Muzzle", "position": [0, 1.4, 3.6]},
                 {"name": "Cockpit", "position": [0, 2.1, 0.35], "components": [
                     {"type": "Camera"}]},
                 {"name": "Tail", "position": [0, 4, -12], "components": [{"type": "Camera"}]},
                 {"name": "Weapons", "children": [
                     {"name": "Guns", "components": [
                         {"type": "AircraftWeapon", "weaponName": "guns",
                          "bullet": {"template": "PackagesPlaneBullet"},
                          "muzzles": [{"ref": "Player/Muzzle"}], "fireRate": 600,
                          "speed": 150, "lifetime": 0.2}]},
                     {"name": "Rockets", "components": [
                         {"type": "AircraftWeapon", "weaponName": "rockets",
                          "bullet": {"template": "PackagesPlaneRocket"},
                          "muzzles": [{"ref": "Player/Muzzle"}], "fireRate": 2, "speed": 60,
                          "lifetime": 0.2}]}]}]},
            {"name": "Glider", "position": [0, 0, 300], "components": [
                {"type": "WeaponController"}, {"type": "PlayerController"}],
             "children": [{"name": "Guns", "components": [
                 {"type": "AircraftWeapon", "weaponName": "guns",
                  "bullet": {"template": "PackagesPlaneBullet"}, "fireRate": 600, "speed": 150,
                  "lifetime": 0.2}]}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                aircraft_controls(setup=None)]},
        ]}


def write(path, doc):
    text = json.dumps(doc, indent=1)
    # Keep number lists (positions, colours) on one line.
    text = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]",
                  lambda m: "[" + " ".join(m.group(1).split()) + "]", text)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text + "\n")


def main():
    scenes = os.path.join(ROOT, "tests", "scenes", "world")
    write(os.path.join(scenes, "controls.json"), controls_fixture())
    write(os.path.join(scenes, "flight.json"), flight_fixture())
    bench = controls_fixture(robot=True)
    bench["comment"] = bench["comment"].replace(
        "a stand-in for the robot's gun (the fire button launches it while held)",
        "the robot (the fire button fires its volleys while held)")
    write(os.path.join(ROOT, "bench", "scenes", "rider_controls.json"), bench)


if __name__ == "__main__":
    main()
