"""Writes the rider and gun selection's sprites: plates, round buttons and icons, under
content/textures/ui/.

    blender -b -P tools/sprites/make_ui_sprites.py

Plates and round buttons are drawn light grey with a soft top light and a rim, so one picture
serves every colour: the interface tints it (an Image's colour multiplies its sprite). Icons are
white on transparent for tinting too, except the coin stack, which keeps its gold. The single
coin, ui/coin, is the menus' own (tools/scenes/make_menu_art.py); the coin drawn here goes into
the coin stack and the gun ribbons. Each plate is drawn at the size it is shown (its name says
it), so its corners stay round. Blender is only a Python with numpy here; the same script
writes the same bytes on every run.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402

import raster as r  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "textures", "ui")

# Plates, as (width, height, corner radius) in canvas pixels.
PLATES = [(420, 120, 40), (300, 96, 48), (560, 110, 55), (900, 600, 48), (760, 250, 40),
          (360, 100, 50), (1500, 230, 36), (1300, 110, 30),
          (940, 170, 36),
          (240, 80, 40)]


def plate(w, h, radius, rim=True):
    img = r.canvas(w, h)
    x, y = r.grid(w, h)
    d = r.rounded_rect(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, radius)
    shade = r.vertical_gradient(h, w, (1, 1, 1, 1), (0.80, 0.80, 0.82, 1))
    r.paint(img, r.cover(d), shade)
    if rim:
        # A light line just inside the top edge and a darker band along the bottom.
        top = r.rounded_rect(x, y, w / 2, h / 2 - 3, w / 2 - 6, h / 2 - 6, max(radius - 5, 1))
        upper = np.clip((h * 0.5 - y) / (h * 0.3), 0, 1)
        lower = np.clip((y - h * 0.45) / (h * 0.35), 0, 1)
        r.paint(img, r.cover(-top) * r.cover(d + 3) * upper, (1, 1, 1, 0.55))
        r.paint(img, r.cover(d + 1) * r.cover(-(d + 7)) * lower, (0.55, 0.55, 0.6, 0.6))
    return img


def round_button(size=256):
    img = r.canvas(size, size)
    x, y = r.grid(size, size)
    c = size / 2
    d = r.circle(x, y, c, c, c - 2)
    r.paint(img, r.cover(d), r.vertical_gradient(size, size, (1, 1, 1, 1), (0.78, 0.78, 0.8, 1)))
    upper = np.clip((c - y) / (c * 0.6), 0, 1)
    lower = np.clip((y - c) / (c * 0.6), 0, 1)
    r.paint(img, r.cover(r.ring(x, y, c, c, c - 6, 3)) * upper, (1, 1, 1, 0.5))
    r.paint(img, r.cover(r.ring(x, y, c, c, c - 5, 4)) * lower, (0.5, 0.5, 0.55, 0.5))
    return img


def icon(size, draw):
    img = r.canvas(size, size)
    x, y = r.grid(size, size)
    draw(img, x, y, size)
    return img


WHITE = (1, 1, 1, 1)


def chevron(direction):
    def draw(img, x, y, s):
        k = -1 if direction == "left" else 1
        pts = [(s / 2 - k * s * 0.14, s * 0.22), (s / 2 + k * s * 0.16, s / 2),
               (s / 2 - k * s * 0.14, s * 0.78)]
        r.paint(img, r.cover(r.polyline(x, y, pts, s * 0.075)), WHITE)
    return draw


def back_arrow(img, x, y, s):
    shaft = r.segment(x, y, s * 0.30, s / 2, s * 0.76, s / 2, s * 0.07)
    head = r.polyline(x, y, [(s * 0.50, s * 0.26), (s * 0.27, s / 2), (s * 0.50, s * 0.74)],
                      s * 0.07)
    r.paint(img, r.cover(np.minimum(shaft, head)), WHITE)


def plus(img, x, y, s):
    a = r.segment(x, y, s * 0.25, s / 2, s * 0.75, s / 2, s * 0.08)
    b = r.segment(x, y, s / 2, s * 0.25, s / 2, s * 0.75, s * 0.08)
    r.paint(img, r.cover(np.minimum(a, b)), WHITE)


def play(img, x, y, s):
    pts = [(s * 0.34, s * 0.22), (s * 0.80, s * 0.5), (s * 0.34, s * 0.78)]
    d = r.polygon(x, y, pts)
    r.paint(img, r.cover(d - s * 0.03), WHITE)  # a little rounder than the bare triangle


def lock(img, x, y, s):
    body = r.rounded_rect(x, y, s / 2, s * 0.64, s * 0.30, s * 0.22, s * 0.07)
    shackle = r.ring(x, y, s / 2, s * 0.40, s * 0.17, s * 0.055)
    shackle = np.where(y < s * 0.46, shackle, 1e3)
    legs = np.minimum(r.segment(x, y, s * 0.33, s * 0.40, s * 0.33, s * 0.5, s * 0.055),
                      r.segment(x, y, s * 0.67, s * 0.40, s * 0.67, s * 0.5, s * 0.055))
    r.paint(img, r.cover(np.minimum(np.minimum(body, shackle), legs)), WHITE)
    hole = np.minimum(r.circle(x, y, s / 2, s * 0.61, s * 0.055),
                      r.segment(x, y, s / 2, s * 0.61, s / 2, s * 0.72, s * 0.028))
    img[..., 3] *= 1 - r.cover(hole)


def check(img, x, y, s):
    pts = [(s * 0.24, s * 0.52), (s * 0.43, s * 0.70), (s * 0.78, s * 0.32)]
    r.paint(img, r.cover(r.polyline(x, y, pts, s * 0.085)), WHITE)


def coin_at(img, x, y, cx, cy, rad):
    r.shadow(img, r.cover(r.circle(x, y, cx, cy, rad)), offset=(0, int(rad * 0.08) + 1),
             blur=rad * 0.08 + 1, alpha=0.35)
    rim = r.radial_gradient(x, y, cx - rad * 0.3, cy - rad * 0.3, rad * 1.6,
                            (1.0, 0.86, 0.35, 1), (0.78, 0.47, 0.05, 1))
    r.paint(img, r.cover(r.circle(x, y, cx, cy, rad)), rim)
    face = r.radial_gradient(x, y, cx - rad * 0.25, cy - rad * 0.3, rad * 1.2,
                             (1.0, 0.93, 0.55, 1), (0.93, 0.64, 0.12, 1))
    r.paint(img, r.cover(r.circle(x, y, cx, cy, rad * 0.78)), face)
    r.paint(img, r.cover(r.ring(x, y, cx, cy, rad * 0.78, rad * 0.035)), (0.72, 0.42, 0.02, 0.8))
    st = r.polygon(x, y, r.star(cx, cy + rad * 0.05, rad * 0.46, rad * 0.21))
    r.paint(img, r.cover(st), (0.74, 0.43, 0.03, 0.9))
    st2 = r.polygon(x, y, r.star(cx, cy, rad * 0.46, rad * 0.21))
    r.paint(img, r.cover(st2), (1.0, 0.95, 0.62, 1))


def coin(img, x, y, s):
    coin_at(img, x, y, s / 2, s / 2 - s * 0.02, s * 0.44)


def coin_stack(img, x, y, s):
    for i, (cx, cy) in enumerate([(0.36, 0.62), (0.64, 0.62), (0.5, 0.40)]):
        coin_at(img, x, y, s * cx, s * cy, s * 0.24)


def video(img, x, y, s):
    body = r.rounded_rect(x, y, s * 0.42, s / 2, s * 0.30, s * 0.22, s * 0.06)
    lens = r.polygon(x, y, [(s * 0.74, s * 0.40), (s * 0.92, s * 0.28), (s * 0.92, s * 0.72),
                            (s * 0.74, s * 0.60)])
    r.paint(img, r.cover(np.minimum(body, lens)), WHITE)


def dot_glow(size=128):
    img = r.canvas(size, size)
    x, y = r.grid(size, size)
    t = np.clip(1 - np.hypot(x - size / 2, y - size / 2) / (size / 2), 0, 1)
    img[..., :3] = 1
    img[..., 3] = t ** 2
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for w, h, rad in PLATES:
        r.write_png(os.path.join(OUT, f"plate_{w}x{h}.png"), plate(w, h, rad))
    r.write_png(os.path.join(OUT, "round.png"), round_button())
    r.write_png(os.path.join(OUT, "glow.png"), dot_glow())
    icons = {"chevron_left": chevron("left"), "chevron_right": chevron("right"),
             "back": back_arrow, "plus": plus, "play": play, "lock": lock, "check": check,
             "coins": coin_stack, "video": video}
    for name, draw in icons.items():
        r.write_png(os.path.join(OUT, name + ".png"), icon(128 if name != "coins" else 256, draw))
    print("UI sprites written to", OUT)


if __name__ == "__main__":
    main()
