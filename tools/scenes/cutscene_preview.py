#!/usr/bin/env python3
"""Takes a screenshot of one chase of the cut-scene ("AnimationScene") through the game binary.

The game started on a scene of its own has no level chosen, which is level place 5; so the
preview runs a copy of content/scenes/animation_scene.json whose AnimationManager shows chase
PLACE for place 5. Everything else is the scene as the game has it. The level behind it is not
there to load, so the cut-scene's bar stays empty and the title card has no level number.

    python3 tools/scenes/cutscene_preview.py PLACE OUT.png [--frames N] [--chase] [--size WxH]

--frames: how far into the cut-scene, in frames (the robbers walk for four to six seconds,
then the chase runs for four; the window run follows the clock, so the frames are drawn at
the rate this machine manages). --chase: the robbers start a step from the car, so the
chase starts at once and the frames count into it (its four seconds are some 400 frames here).
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import gameshot  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
SCENE = os.path.join(ROOT, "content", "scenes", "animation_scene.json")
PLACES = 5


def robbers_at_the_car(scene, place):
    """Each robber of the chase a step short of its seat, with only that step left to walk."""
    robbers = next(o for o in scene["objects"] if o["name"] == "Robbers")
    group = robbers["children"][place - 1]
    paths = {p["name"]: p["children"]
             for c in group["children"] if c["name"] == "Paths" for p in c["children"]}
    for robber in group["children"]:
        way = paths.get(robber["name"])
        if not way:
            continue
        last = way[-1]["position"]
        before = way[-2]["position"] if len(way) > 1 else robber["position"]
        dx, dz = last[0] - before[0], last[2] - before[2]
        n = max((dx * dx + dz * dz) ** 0.5, 1e-6)
        robber["position"] = [last[0] - dx / n, 0, last[2] - dz / n]
        del way[:-1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("place", type=int, help="the level place, 1 to %d" % PLACES)
    ap.add_argument("out")
    ap.add_argument("--frames", type=int, default=120)
    ap.add_argument("--chase", action="store_true", help="start with the chase")
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = ap.parse_args()
    if not 1 <= args.place <= PLACES:
        print("cutscene_preview: the place must be 1 to %d, got %d" % (PLACES, args.place),
              file=sys.stderr)
        return 2
    with open(SCENE) as f:
        scene = json.load(f)
    manager = next(c for o in scene["objects"] if o["name"] == "SceneManager"
                   for c in o["components"] if c["type"] == "AnimationManager")
    chosen = manager["Animations"][args.place - 1]
    manager["Animations"] = [chosen] * PLACES
    if args.chase:
        robbers_at_the_car(scene, args.place)
    return gameshot.screenshot(scene, args.out, args.build, size=args.size, frames=args.frames,
                               quiet=True)


if __name__ == "__main__":
    sys.exit(main())
