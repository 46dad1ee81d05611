#!/usr/bin/env python3
"""Writes the riders' skins (content/textures/skins/rider_N.png) and the shared rider material.

Each skin is a small jacket pattern: a base colour, a chest stripe and a darker collar, so the
chosen rider is told apart at a glance. Standard library only. Run from the repository root:
python3 tools/scenes/make_textures.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngfile  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEXTURES = os.path.join(ROOT, "content", "textures")
SIZE = 64

SKINS = [  # base, stripe
    ((0.85, 0.12, 0.10), (0.95, 0.95, 0.95)),
    ((0.10, 0.30, 0.80), (0.95, 0.80, 0.10)),
    ((0.12, 0.12, 0.14), (0.10, 0.85, 0.35)),
    ((0.95, 0.55, 0.05), (0.10, 0.10, 0.12)),
]


def png(path, width, height, pixel):
    rows = [bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height)]
    pngfile.write(path, width, height, rows, 3)


def skin(base, stripe):
    def pixel(x, y):
        c = base
        if 26 <= x < 38:
            c = stripe
        if y < 8:
            c = tuple(v * 0.45 for v in base)
        # A little cloth grain so the surface does not look flat.
        grain = 0.92 + 0.08 * (((x * 7 + y * 13) % 5) / 4.0)
        return tuple(max(0, min(255, int(v * grain * 255))) for v in c)
    return pixel


def main():
    os.makedirs(os.path.join(TEXTURES, "skins"), exist_ok=True)
    for i, (base, stripe) in enumerate(SKINS):
        png(os.path.join(TEXTURES, "skins", "rider_%d.png" % (i + 1)), SIZE, SIZE,
            skin(base, stripe))
    materials = os.path.join(ROOT, "content", "materials")
    os.makedirs(materials, exist_ok=True)
    with open(os.path.join(materials, "RiderSkin.json"), "w") as f:
        json.dump({"color": [1, 1, 1, 1], "mainTexture": "skins/rider_1"}, f)
        f.write("\n")


if __name__ == "__main__":
    main()
