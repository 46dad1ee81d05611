"""Looks at a city through the game itself: writes a throw-away scene (the city and a camera)
into a temporary content folder that links to content/, and takes a screenshot with the game
binary. Nothing is written into the repository.

    python3 tools/scenes/city/preview.py 1 OUT.png [--view chase|above|x,y,z,yaw,pitch]
        [--build build] [--size 1280x720]

"chase" looks from the chase camera's place behind the rider's start (2.5 m up, 7.8 m back);
"above" from high over the city's middle. Needs a display or the offscreen driver (the game
falls back to it without one).
"""

import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(os.path.dirname(HERE)))

import gameshot  # noqa: E402
from city import districts  # noqa: E402
from city.kit import ROOT  # noqa: E402


def camera(position, yaw, pitch, sky, far):
    return {"name": "MainCamera", "tag": "MainCamera", "position": list(position),
            "rotation": [pitch, yaw, 0],
            "components": [{"type": "Camera", "fieldOfView": 60, "nearClip": 0.3,
                            "farClip": far, "clearColor": list(sky) + [1]}]}


def view_of(d, view):
    start = d.info["riderStart"]
    px, _, pz = start["position"] if "position" in start else (0, 0, 0)
    yaw = start.get("rotation", [0, 0, 0])[1]
    if view == "chase":
        fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
        return (px - fx * 7.8, 2.5, pz - fz * 7.8), yaw, 8
    if view == "above":
        x0, z0, x1, z1 = d.plan.bounds
        return ((x0 + x1) / 2, 330, z0 - 120), 0, 55
    x, y, z, yaw, pitch = (float(v) for v in view.split(","))
    return (x, y, z), yaw, pitch


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("city", type=int)
    ap.add_argument("out")
    ap.add_argument("--view", default="chase")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--frames", default="3")
    ap.add_argument("--far", type=float, default=None)
    ap.add_argument("--nofog", action="store_true", help="clear air (default for above)")
    args = ap.parse_args()

    d = districts.build(args.city)
    pos, yaw, pitch = view_of(d, args.view)
    far = args.far or (1500 if args.view == "above" else d.info["fogEnd"] + 50)
    cam = camera(pos, yaw, pitch, d.info["sky"], far)
    roots = json.loads(json.dumps(d.roots))
    if args.nofog or args.view == "above":
        for r in roots:
            for c in r.get("components", []):
                if c["type"] == "RenderSettings":
                    c["fog"] = False
                if c["type"] == "Light":
                    c["shadowDistance"] = 600
    scene = {"objects": [cam] + roots}
    sys.exit(gameshot.screenshot(scene, args.out, args.build, size=args.size, frames=args.frames,
                                 quiet=True))


if __name__ == "__main__":
    main()
