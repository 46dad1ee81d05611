#!/usr/bin/env python3
"""Writes the menus' pictures (content/textures/ui/*.png): rounded plates and frames to tint,
icons, the coin, the menu backdrop and the mission pictures.

Shapes are drawn from signed distances with one-pixel soft edges, so plates and icons stay
smooth when the interface scales them. Plates and icons are white with alpha: the scenes tint
them with the Image colour. Standard library only. Run from the repository root:
python3 tools/scenes/make_menu_art.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngfile  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "textures", "ui")


# ---- files ----

def write_png(path, width, height, pixels):
    """pixels: a list of rows, each a list of (r, g, b, a) floats in 0..1."""
    rows = [bytes(to8(v) for pixel in row for v in pixel) for row in pixels]
    pngfile.write(path, width, height, rows, 4)


def to8(v):
    return max(0, min(255, int(round(v * 255))))


# ---- signed distances (negative inside), in pixels ----

def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_round_box(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def sd_segment(x, y, ax, ay, bx, by, r):
    px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
    h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - vx * h, py - vy * h) - r


def sd_polygon(x, y, pts):
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = min(d, sd_segment(x, y, ax, ay, bx, by, 0))
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


def cover(d):
    """Coverage of a pixel by a shape whose edge lies `d` pixels from its centre."""
    return max(0.0, min(1.0, 0.5 - d))


def paint(width, height, layers, background=(0, 0, 0, 0)):
    """layers: (distance function of x, y, colour); painted in order, each over the last."""
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            x, y = i + 0.5, j + 0.5
            r, g, b, a = background
            for fn, col in layers:
                c = cover(fn(x, y)) * col[3]
                if c <= 0:
                    continue
                na = c + a * (1 - c)
                r = (col[0] * c + r * a * (1 - c)) / na
                g = (col[1] * c + g * a * (1 - c)) / na
                b = (col[2] * c + b * a * (1 - c)) / na
                a = na
            row.append((r, g, b, a))
        rows.append(row)
    return rows


WHITE = (1, 1, 1, 1)


def save(name, width, height, layers, background=(0, 0, 0, 0)):
    write_png(os.path.join(OUT, name + ".png"), width, height,
              paint(width, height, layers, background))


# ---- plates and frames: white, tinted by the scenes ----

def plate(name, width, height, radius):
    save(name, width, height, [(lambda x, y: sd_round_box(x, y, 1, 1, width - 1, height - 1,
                                                          radius), WHITE)])


def frame(name, width, height, radius, thickness):
    """An outline with a faint gloss on its upper half: laid over a card, it reads as glass."""
    def ring(x, y):
        d = sd_round_box(x, y, 1, 1, width - 1, height - 1, radius)
        return max(d, -d - thickness)

    def gloss(x, y):
        d = sd_round_box(x, y, 1, 1, width - 1, height - 1, radius)
        return max(d, y - height * 0.42)

    save(name, width, height, [(gloss, (1, 1, 1, 0.07)), (ring, (1, 1, 1, 0.55))])


def soft_shadow(name, width, height, radius, blur):
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            d = sd_round_box(i + 0.5, j + 0.5, blur, blur, width - blur, height - blur, radius)
            a = max(0.0, min(1.0, 0.5 - d / (2 * blur)))
            row.append((0, 0, 0, a * a))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), width, height, rows)


# ---- icons, 128 x 128, white ----

S = 128


def icon(name, layers):
    save("icon_" + name, S, S, [(fn, col) for fn, col in layers])


def union(*fns):
    return lambda x, y: min(f(x, y) for f in fns)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def icon_lock():
    shackle = lambda x, y: (max(abs(sd_circle(x, y, 64, 52, 25)) - 9, y - 56)
                            if y < 56 else min(sd_segment(x, y, 39, 52, 39, 66, 9),
                                               sd_segment(x, y, 89, 52, 89, 66, 9)))
    body = lambda x, y: sd_round_box(x, y, 26, 60, 102, 116, 12)
    hole = union(lambda x, y: sd_circle(x, y, 64, 82, 9),
                 lambda x, y: sd_round_box(x, y, 59, 84, 69, 102, 3))
    icon("lock", [(shackle, WHITE), (minus(body, hole), WHITE)])


def icon_play():
    icon("play", [(lambda x, y: sd_polygon(x, y, [(38, 22), (38, 106), (106, 64)]) - 4, WHITE)])


def icon_video():
    body = lambda x, y: sd_round_box(x, y, 12, 34, 84, 94, 12)
    lens = lambda x, y: sd_polygon(x, y, [(88, 56), (118, 36), (118, 92), (88, 72)]) - 2
    icon("video", [(union(body, lens), WHITE)])


def icon_gear():
    def gear(x, y):
        r = math.hypot(x - 64, y - 64)
        a = math.atan2(y - 64, x - 64)
        tooth = 0.5 + 0.5 * math.cos(8 * a)
        outer = r - (38 + 14 * min(1.0, max(0.0, (tooth - 0.35) * 3)))
        return max(outer, -(r - 17))
    icon("gear", [(gear, WHITE)])


def icon_back():
    icon("back", [(lambda x, y: min(sd_segment(x, y, 38, 64, 72, 30, 11),
                                    sd_segment(x, y, 38, 64, 72, 98, 11),
                                    sd_segment(x, y, 44, 64, 100, 64, 11)), WHITE)])


def star_points(cx, cy, outer, inner, n=5, turn=-math.pi / 2):
    pts = []
    for k in range(2 * n):
        r = outer if k % 2 == 0 else inner
        a = turn + k * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def icon_star():
    pts = star_points(64, 68, 56, 24)
    icon("star", [(lambda x, y: sd_polygon(x, y, pts) - 3, WHITE)])


def icon_bag():
    body = lambda x, y: sd_polygon(x, y, [(22, 46), (106, 46), (98, 112), (30, 112)]) - 5
    handle = lambda x, y: max(abs(sd_circle(x, y, 64, 46, 22)) - 6, y - 46)
    icon("bag", [(body, WHITE), (handle, WHITE)])


def icon_people():
    icon("people", [
        (lambda x, y: sd_circle(x, y, 44, 44, 17), WHITE),
        (lambda x, y: max(sd_circle(x, y, 44, 104, 32), y - 104), WHITE),
        (lambda x, y: sd_circle(x, y, 88, 48, 14), (1, 1, 1, 0.75)),
        (lambda x, y: max(sd_circle(x, y, 90, 104, 26), y - 104), (1, 1, 1, 0.75)),
    ])


def icon_channel():
    screen = lambda x, y: sd_round_box(x, y, 10, 26, 118, 102, 22)
    tri = lambda x, y: sd_polygon(x, y, [(52, 44), (52, 84), (86, 64)])
    icon("channel", [(minus(screen, tri), WHITE)])


def icon_shield():
    outline = [(64, 10), (110, 28), (106, 70), (64, 118), (22, 70), (18, 28)]
    shield = lambda x, y: sd_polygon(x, y, outline) - 3
    tick = lambda x, y: min(sd_segment(x, y, 42, 64, 58, 80, 8), sd_segment(x, y, 58, 80, 88, 46, 8))
    icon("shield", [(minus(shield, tick), WHITE)])


def icon_noads():
    ring = lambda x, y: abs(sd_circle(x, y, 64, 64, 50)) - 8
    bar = lambda x, y: sd_segment(x, y, 30, 30, 98, 98, 8)
    screen = lambda x, y: sd_round_box(x, y, 38, 44, 90, 84, 8)
    icon("noads", [(screen, (1, 1, 1, 0.8)), (union(ring, bar), WHITE)])


def icon_check():
    icon("check", [(lambda x, y: min(sd_segment(x, y, 26, 66, 52, 92, 11),
                                     sd_segment(x, y, 52, 92, 104, 36, 11)), WHITE)])


def icon_close():
    icon("close", [(lambda x, y: min(sd_segment(x, y, 34, 34, 94, 94, 10),
                                     sd_segment(x, y, 94, 34, 34, 94, 10)), WHITE)])


def icon_music():
    icon("music", [
        (lambda x, y: sd_circle(x, y, 40, 96, 18), WHITE),
        (lambda x, y: sd_circle(x, y, 94, 84, 18), WHITE),
        (lambda x, y: sd_segment(x, y, 56, 96, 56, 28, 6), WHITE),
        (lambda x, y: sd_segment(x, y, 110, 84, 110, 18, 6), WHITE),
        (lambda x, y: sd_polygon(x, y, [(50, 22), (116, 10), (116, 32), (50, 44)]), WHITE),
    ])


def icon_sound():
    box = lambda x, y: sd_polygon(x, y, [(14, 48), (38, 48), (66, 22), (66, 106), (38, 80), (14, 80)])
    wave1 = lambda x, y: max(abs(sd_circle(x, y, 64, 64, 26)) - 5, -(x - 76))
    wave2 = lambda x, y: max(abs(sd_circle(x, y, 64, 64, 46)) - 5, -(x - 90))
    icon("sound", [(box, WHITE), (wave1, WHITE), (wave2, WHITE)])


def icon_hand():
    # A thumb pad: a round thumb over a palm, for the control layouts.
    icon("thumb", [(lambda x, y: sd_circle(x, y, 64, 64, 44), (1, 1, 1, 0.25)),
                   (lambda x, y: abs(sd_circle(x, y, 64, 64, 44)) - 5, WHITE),
                   (lambda x, y: sd_circle(x, y, 64, 64, 16), WHITE)])


def icon_eye():
    outline = lambda x, y: max(sd_circle(x, y, 64, 118, 78), sd_circle(x, y, 64, 10, 78))
    icon("eye", [(minus(outline, lambda x, y: sd_circle(x, y, 64, 64, 24)), WHITE),
                 (lambda x, y: sd_circle(x, y, 64, 64, 12), WHITE)])


def icon_text_size():
    big = lambda x, y: min(sd_segment(x, y, 20, 110, 48, 24, 7), sd_segment(x, y, 48, 24, 76, 110, 7),
                           sd_segment(x, y, 31, 80, 65, 80, 6))
    small = lambda x, y: min(sd_segment(x, y, 78, 110, 94, 62, 5), sd_segment(x, y, 94, 62, 110, 110, 5),
                             sd_segment(x, y, 84, 94, 104, 94, 4))
    icon("textsize", [(big, WHITE), (small, WHITE)])


def icon_gun():
    icon("gun", [
        (lambda x, y: sd_round_box(x, y, 12, 38, 116, 62, 6), WHITE),
        (lambda x, y: sd_polygon(x, y, [(30, 58), (58, 58), (50, 108), (22, 108)]) - 3, WHITE),
        (lambda x, y: sd_round_box(x, y, 100, 30, 112, 40, 2), WHITE),
    ])


def coin():
    """The coin: gold, shaded, with a star; painted in its own colours (not tinted)."""
    gold, rim, light = (0.99, 0.78, 0.22, 1), (0.80, 0.50, 0.08, 1), (1.0, 0.90, 0.45, 1)
    pts = star_points(64, 66, 28, 12)
    save("coin", S, S, [
        (lambda x, y: sd_circle(x, y, 64, 66, 58), (0.45, 0.26, 0.02, 1)),
        (lambda x, y: sd_circle(x, y, 64, 62, 58), rim),
        (lambda x, y: sd_circle(x, y, 64, 62, 48), gold),
        (lambda x, y: max(sd_circle(x, y, 64, 62, 48), y - 50), light),
        (lambda x, y: sd_polygon(x, y, [(p[0], p[1] - 4) for p in pts]) - 2, rim),
    ])


# ---- pictures ----

def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def skyline(name, width, height, sky_top, sky_bottom, far, near, windows, seed, sun=None,
            ground=None, corner=0):
    """A city at the end of a road: a sky, a sun or moon, two rows of towers with lit windows."""
    rnd = seed

    def rand():
        nonlocal rnd
        rnd = (rnd * 1103515245 + 12345) % 2147483648
        return (rnd >> 8) / 8388608.0

    def towers(base, low, high, wmin, wmax):
        out, x = [], -10
        while x < width + 10:
            w = wmin + rand() * (wmax - wmin)
            h = low + rand() * (high - low)
            out.append((x, x + w, base - h))
            x += w + rand() * 4
        return out

    far_row = towers(height * 0.78, height * 0.18, height * 0.42, width * 0.03, width * 0.07)
    near_row = towers(height * 0.82, height * 0.10, height * 0.30, width * 0.05, width * 0.10)
    lit = {}
    rows = []
    for j in range(height):
        row = []
        t = j / (height - 1)
        for i in range(width):
            c = lerp(sky_top, sky_bottom, t)
            if sun:
                sx, sy, sr, scol = sun
                d = math.hypot(i - sx, j - sy)
                if d < sr * 3:
                    glow = max(0.0, 1 - d / (sr * 3)) ** 2 * 0.5
                    c = lerp(c, scol, glow)
                if d < sr:
                    c = lerp(c, scol, min(1.0, sr - d))
            for x0, x1, top in far_row:
                if x0 <= i < x1 and j >= top:
                    c = far
            for k, (x0, x1, top) in enumerate(near_row):
                if x0 <= i < x1 and j >= top:
                    c = near
                    # Windows on a grid, some of them lit.
                    gx, gy = int((i - x0) // 5), int((j - top) // 6)
                    if (i - x0) % 5 >= 2 and (j - top) % 6 >= 3 and j < height * 0.8:
                        key = (k, gx, gy)
                        if key not in lit:
                            lit[key] = rand() < 0.35
                        if lit[key]:
                            c = windows
            if ground and j > height * 0.8:
                g0, g1 = ground
                c = lerp(g0, g1, (j - height * 0.8) / (height * 0.2))
                # The road: a wedge to the vanishing point with a dashed centre line.
                cx = width / 2
                spread = (j - height * 0.8) / (height * 0.2)
                half = width * (0.04 + 0.46 * spread)
                if abs(i - cx) < half:
                    c = lerp((0.16, 0.17, 0.2), (0.1, 0.1, 0.12), spread)
                    if abs(i - cx) < 1 + 3 * spread and int(j * 0.5 / (1 + spread)) % 2 == 0:
                        c = (0.95, 0.85, 0.4)
            alpha = cover(sd_round_box(i + 0.5, j + 0.5, 0, 0, width, height, corner)) if corner else 1
            row.append((c[0], c[1], c[2], alpha))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), width, height, rows)


MISSIONS = [  # sky top, sky bottom, far towers, near towers, windows, sun (x, y, r, colour)
    ((0.30, 0.55, 0.88), (0.75, 0.88, 0.98), (0.55, 0.65, 0.78), (0.32, 0.38, 0.50),
     (0.95, 0.93, 0.75), (200, 60, 16, (1, 0.98, 0.85))),
    ((0.45, 0.20, 0.45), (0.98, 0.58, 0.30), (0.50, 0.28, 0.40), (0.25, 0.14, 0.24),
     (1.00, 0.82, 0.45), (120, 110, 24, (1, 0.85, 0.5))),
    ((0.02, 0.03, 0.10), (0.10, 0.12, 0.30), (0.10, 0.12, 0.24), (0.05, 0.06, 0.12),
     (1.00, 0.85, 0.35), (210, 40, 11, (0.92, 0.94, 1.0))),
    ((0.60, 0.72, 0.85), (0.98, 0.84, 0.60), (0.78, 0.62, 0.45), (0.52, 0.38, 0.26),
     (0.98, 0.90, 0.70), (60, 55, 20, (1, 0.95, 0.8))),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    plate("plate_pill", 256, 64, 32)        # 4:1 pills
    plate("plate_wide", 192, 64, 18)        # 3:1 buttons
    plate("plate_2x1", 128, 64, 16)         # 2:1 buttons
    plate("plate_square", 96, 96, 20)       # tiles
    plate("plate_card", 96, 128, 14)        # 3:4 cards
    plate("plate_panel", 192, 128, 12)      # 3:2 panels
    plate("plate_bar", 256, 16, 8)          # thin bars
    plate("circle", 96, 96, 48)
    frame("frame_card", 96, 128, 14, 2)
    frame("frame_square", 96, 96, 20, 2)
    soft_shadow("shadow_panel", 96, 64, 10, 8)
    soft_shadow("shadow_pill", 128, 48, 18, 8)
    for fn in (icon_lock, icon_play, icon_video, icon_gear, icon_back, icon_star, icon_bag,
               icon_people, icon_channel, icon_shield, icon_noads, icon_check, icon_close,
               icon_music, icon_sound, icon_hand, icon_eye, icon_text_size, icon_gun):
        fn()
    coin()
    skyline("backdrop", 480, 270, (0.03, 0.05, 0.14), (0.16, 0.20, 0.42), (0.09, 0.11, 0.24),
            (0.05, 0.06, 0.14), (0.98, 0.78, 0.35), 11, sun=(360, 70, 14, (0.95, 0.93, 1.0)),
            ground=((0.05, 0.06, 0.12), (0.02, 0.02, 0.05)))
    for n, (top, bottom, far, near, win, sun) in enumerate(MISSIONS, start=1):
        skyline("mission_%d" % n, 240, 160, top, bottom, far, near, win, 100 + n, sun=sun,
                ground=((0.20, 0.22, 0.25), (0.12, 0.12, 0.14)), corner=12)


if __name__ == "__main__":
    main()
