"""Renders the gun selection's sprites from the gun models, under content/textures/guns/.

    blender -b -P tools/sprites/render_guns.py

Each gun gets a card: its model rendered from the side with Blender's Workbench (studio light,
cavity and outlines, for a drawn look), its name and its tier on a rounded card. Beside them:
the locked cover of guns 4 and 5 with their prices, their buy ribbons, the "equipped" badge, the
focus frame that keys move, the back button and the armoury backdrop. The screen shows these
as textured quads in the world, 100 canvas pixels to a metre, so a card of 3.3 x 4.7 m is drawn
330 x 470 pixels at 1920 x 1080; the pictures are made at SCALE times that for sharper phones.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402

import blendkit as bk  # noqa: E402
import raster as r  # noqa: E402

OUT = os.path.join(bk.ROOT, "content", "textures", "guns")
SCALE = 1.5

GUNS = [  # (model, name, tier)
    ("gun_pistol", "PISTOL", 0),
    ("gun_smg", "SMG", 0),
    ("gun_shotgun", "SHOTGUN", 0),
    ("gun_rifle", "RIFLE", 1),
    ("gun_rocket", "ROCKET", 2),
]
TIERS = [  # (label, top colour, bottom colour, accent)
    ("STANDARD", (0.22, 0.33, 0.50, 1), (0.09, 0.13, 0.23, 1), (0.55, 0.75, 1.0, 1)),
    ("EPIC", (0.45, 0.24, 0.62, 1), (0.16, 0.08, 0.28, 1), (0.85, 0.6, 1.0, 1)),
    ("LEGENDARY", (0.72, 0.44, 0.10, 1), (0.30, 0.14, 0.04, 1), (1.0, 0.85, 0.35, 1)),
]
GOLD = (1.0, 0.84, 0.32, 1)


def px(v):
    return int(round(v * SCALE))


def gun_picture(model, w, h):
    bk.cycles_scene(ambient=(0.42, 0.46, 0.55), sun_rotation=(0.9, 0.2, -0.9), sun_strength=2.6)
    objs = bk.import_model(model)
    lo, hi = bk.bounds(objs)
    centre = (lo + hi) / 2
    length = max(hi.y - lo.y, 0.05)
    height = max(hi.z - lo.z, 0.02)
    # From the gun's left side, a little ahead and above, so the barrel points right.
    direction = np.array([-1.0, -0.32, 0.28])
    direction /= np.linalg.norm(direction)
    eye = np.array(centre) + direction * 10
    bk.camera(eye, centre, ortho_scale=max(length * 1.12, height * 1.25 * w / h))
    pic = bk.render(w, h)
    return r.sticker(pic, px(3), (0.92, 0.95, 1.0, 1))


def paste_centered(dst, src, cx, cy):
    h, w = src.shape[:2]
    return r.composite(dst, src, int(round(cx - w / 2)), int(round(cy - h / 2)))


def label(text, height, color, bold=True):
    t = bk.text_mask(text, px(height), bold=bold)
    t[..., :3] = color[:3]
    t[..., 3] *= color[3]
    return t


def card(model, name, tier):
    tname, top, bottom, accent = TIERS[tier]
    w, h = px(330), px(470)
    img = r.canvas(w, h)
    x, y = r.grid(w, h)
    d = r.rounded_rect(x, y, w / 2, h / 2, w / 2 - 2, h / 2 - 2, px(26))
    r.paint(img, r.cover(d), r.vertical_gradient(h, w, top, bottom))
    spot = r.radial_gradient(x, y, w / 2, px(175), px(190), (1, 1, 1, 0.28), (1, 1, 1, 0))
    r.paint(img, r.cover(d), spot)
    # Diagonal pin stripes low on the card, as on a crate.
    stripes = (np.floor((x + y) / px(18)) % 2 == 0) & (y > px(300))
    r.paint(img, r.cover(d) * stripes, (1, 1, 1, 0.035))
    r.paint(img, r.cover(d) * r.cover(-(d + px(4))), accent[:3] + (0.9,))
    gun = gun_picture(model, px(300), px(190))
    paste_centered(img, gun, w / 2, px(180))
    paste_centered(img, label(name, 34, (1, 1, 1, 1)), w / 2, px(322))
    tag = label(tname, 15, accent)
    th, tw = tag.shape[:2]
    pill = r.rounded_rect(x, y, w / 2, px(365), tw / 2 + px(14), th / 2 + px(4), th / 2 + px(4))
    r.paint(img, r.cover(pill), (0, 0, 0, 0.35))
    paste_centered(img, tag, w / 2, px(365))
    if tier == 0:
        paste_centered(img, label("FREE", 22, (0.55, 1.0, 0.6, 1)), w / 2, px(420))
    return img


def coin_icon(size):
    img = r.canvas(size, size)
    x, y = r.grid(size, size)
    import make_ui_sprites as ui  # noqa: E402  (its drawing, not its files)
    ui.coin(img, x, y, size)
    return img


def price_row(price, height, color):
    """A coin and the price beside it, as one picture."""
    num = label(str(price), height, color)
    c = coin_icon(int(num.shape[0] * 1.25))
    gap = px(8)
    w = c.shape[1] + gap + num.shape[1]
    h = max(c.shape[0], num.shape[0])
    row = r.canvas(w, h)
    r.composite(row, c, 0, (h - c.shape[0]) // 2)
    r.composite(row, num, c.shape[1] + gap, (h - num.shape[0]) // 2)
    return row


def locked(price):
    w, h = px(330), px(470)
    img = r.canvas(w, h)
    x, y = r.grid(w, h)
    d = r.rounded_rect(x, y, w / 2, h / 2, w / 2 - 2, h / 2 - 2, px(26))
    r.paint(img, r.cover(d), (0.02, 0.03, 0.07, 0.70))
    import make_ui_sprites as ui  # noqa: E402
    s = px(120)
    lock = r.canvas(s, s)
    lx, ly = r.grid(s, s)
    ui.lock(lock, lx, ly, s)
    paste_centered(img, lock, w / 2, px(170))
    paste_centered(img, label("LOCKED", 20, (1, 1, 1, 0.9)), w / 2, px(250))
    pill = r.rounded_rect(x, y, w / 2, px(420), px(110), px(28), px(28))
    r.paint(img, r.cover(pill), (0, 0, 0, 0.55))
    paste_centered(img, price_row(price, 26, GOLD), w / 2, px(420))
    return img


def buy(price):
    w, h = px(290), px(72)
    img = r.canvas(w, h)
    x, y = r.grid(w, h)
    d = r.rounded_rect(x, y, w / 2, h / 2, w / 2 - 2, h / 2 - 2, h / 2 - 2)
    r.shadow(img, r.cover(d), offset=(0, px(3)), blur=px(4), alpha=0.5)
    r.paint(img, r.cover(d), r.vertical_gradient(h, w, (1.0, 0.66, 0.20, 1), (0.90, 0.42, 0.06, 1)))
    r.paint(img, r.cover(d) * r.cover(-(d + px(3))), (1, 0.9, 0.6, 0.8))
    row = label("BUY", 24, (1, 1, 1, 1))
    price_img = price_row(price, 24, (1, 1, 1, 1))
    gap = px(18)
    total = row.shape[1] + gap + price_img.shape[1]
    left = (w - total) / 2
    r.composite(img, row, int(left), int((h - row.shape[0]) / 2))
    r.composite(img, price_img, int(left + row.shape[1] + gap), int((h - price_img.shape[0]) / 2))
    return img


def equipped():
    w, h = px(210), px(50)
    img = r.canvas(w, h)
    x, y = r.grid(w, h)
    d = r.rounded_rect(x, y, w / 2, h / 2, w / 2 - 2, h / 2 - 2, h / 2 - 2)
    r.paint(img, r.cover(d), r.vertical_gradient(h, w, (0.35, 0.85, 0.40, 1), (0.12, 0.6, 0.22, 1)))
    r.paint(img, r.cover(d) * r.cover(-(d + px(2.5))), (0.8, 1, 0.8, 0.9))
    import make_ui_sprites as ui  # noqa: E402
    s = px(34)
    ck = r.canvas(s, s)
    cx, cy = r.grid(s, s)
    ui.check(ck, cx, cy, s)
    text = label("EQUIPPED", 18, (1, 1, 1, 1))
    total = s + px(6) + text.shape[1]
    left = int((w - total) / 2)
    r.composite(img, ck, left, int((h - s) / 2))
    r.composite(img, text, left + s + px(6), int((h - text.shape[0]) / 2))
    return img


def focus_frame():
    w, h = px(350), px(490)
    img = r.canvas(w, h)
    x, y = r.grid(w, h)
    outer = r.rounded_rect(x, y, w / 2, h / 2, w / 2 - px(2), h / 2 - px(2), px(34))
    band = np.maximum(outer, -(outer + px(7)))
    glow = np.clip(1 - np.abs(outer + px(3.5)) / px(10), 0, 1) ** 2
    r.paint(img, glow, (0.55, 0.95, 1.0, 0.7))
    r.paint(img, r.cover(band), (0.85, 1.0, 1.0, 1))
    return img


def back_button():
    s = px(120)
    img = r.canvas(s, s)
    x, y = r.grid(s, s)
    c = s / 2
    d = r.circle(x, y, c, c, c - px(4))
    r.shadow(img, r.cover(d), offset=(0, px(3)), blur=px(4), alpha=0.5)
    r.paint(img, r.cover(d), r.vertical_gradient(s, s, (0.34, 0.42, 0.58, 1), (0.18, 0.23, 0.34, 1)))
    r.paint(img, r.cover(d) * r.cover(-(d + px(3))), (0.7, 0.8, 1, 0.7))
    import make_ui_sprites as ui  # noqa: E402
    k = int(s * 0.62)
    a = r.canvas(k, k)
    ax, ay = r.grid(k, k)
    ui.back_arrow(a, ax, ay, k)
    paste_centered(img, a, s / 2, s / 2)
    return img


def backdrop():
    w, h = 960, 540
    img = r.canvas(w, h)
    x, y = r.grid(w, h)
    r.paint(img, np.ones((h, w)), r.vertical_gradient(h, w, (0.10, 0.14, 0.24, 1),
                                                      (0.03, 0.04, 0.08, 1)))
    # A lit wall behind the cards, a floor line, and faint hexagon rivets.
    spot = r.radial_gradient(x, y, w / 2, h * 0.45, w * 0.55, (0.3, 0.45, 0.7, 0.35),
                             (0.3, 0.45, 0.7, 0))
    r.paint(img, np.ones((h, w)), spot)
    rows = (np.floor(y / 27) % 2)
    gx = (x + rows * 24) % 48 - 24
    gy = y % 27 - 13.5
    dots = np.hypot(gx, gy) < 1.6
    r.paint(img, dots * 1.0, (0.6, 0.75, 1, 0.10))
    floor = np.clip((y - h * 0.86) / 4, 0, 1)
    r.paint(img, floor, (0.02, 0.02, 0.04, 0.6))
    r.paint(img, np.clip(1 - np.abs(y - h * 0.86) / 1.5, 0, 1), (0.4, 0.6, 1.0, 0.35))
    vignette = np.clip(np.hypot((x - w / 2) / (w * 0.6), (y - h / 2) / (h * 0.75)) - 0.55, 0, 1)
    r.paint(img, vignette, (0, 0, 0, 0.8))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, (model, name, tier) in enumerate(GUNS, start=1):
        r.write_png(os.path.join(OUT, f"card_{i}.png"), card(model, name, tier))
    for price in (100, 300):
        r.write_png(os.path.join(OUT, f"locked_{price}.png"), locked(price))
        r.write_png(os.path.join(OUT, f"buy_{price}.png"), buy(price))
    r.write_png(os.path.join(OUT, "equipped.png"), equipped())
    r.write_png(os.path.join(OUT, "focus.png"), focus_frame())
    r.write_png(os.path.join(OUT, "back.png"), back_button())
    r.write_png(os.path.join(OUT, "backdrop.png"), backdrop())
    print("gun sprites written to", OUT)


main()
