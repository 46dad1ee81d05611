"""The cities' small pictures (content/textures/city/*.png): lane dashes and zebra crossings
(cut-out: their gaps are see-through, so one long quad draws a whole dashed line) and facades
for the plain blocks (one picture holds two bays by two floors; a block's tiling repeats it).
"""

import os
import sys

from .kit import ROOT

sys.path.insert(0, os.path.join(ROOT, "tools"))
import pngfile  # noqa: E402

OUT = os.path.join(ROOT, "content", "textures", "city")


def write_png(path, width, height, pixel, alpha=False):
    channels = 4 if alpha else 3
    rows = [bytes(max(0, min(255, int(round(v * 255)))) for x in range(width)
                  for v in pixel(x, y)[:channels]) for y in range(height)]
    pngfile.write(path, width, height, rows, channels)


def noise(x, y, k=1):
    """A fixed grain in [0, 1) so surfaces do not look flat."""
    h = (x * 374761393 + y * 668265263 + k * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h & 0xFFFF) / 65536.0


def lane_dash(x, y):
    # 3 m of paint and 3 m of gap along the road (v), with softened ends.
    return (1, 1, 1, 1.0 if 1 <= y < 16 else 0.0)


def zebra(x, y):
    return (1, 1, 1, 1.0 if 1 <= x < 16 else 0.0)


def facade(wall, frame, glass, lit=None, grain=0.06, window=(0.22, 0.78, 0.25, 0.8),
           band=None):
    """A 64 x 64 picture of two bays and two floors: a window in each quarter."""
    x0, x1, y0, y1 = window

    def pixel(x, y):
        bx, by = x % 32, y % 32
        u, v = bx / 32.0, by / 32.0
        cell = (x // 32) + 2 * (y // 32)
        n = noise(x, y)
        c = wall
        if band is not None and v >= 0.9:
            c = band
        if x0 - 0.05 <= u < x1 + 0.05 and y0 - 0.05 <= v < y1 + 0.05:
            c = frame
        if x0 <= u < x1 and y0 <= v < y1:
            c = glass
            if lit is not None and cell in lit[0]:
                c = lit[1]
            # A sky reflection across the upper pane.
            elif v < (y0 + y1) / 2:
                c = tuple(min(1, ch * 1.12) for ch in c)
        k = 1 - grain / 2 + grain * n
        return tuple(ch * k for ch in c)
    return pixel


def corrugated(x, y):
    u = (x % 8) / 8.0
    ridge = 0.85 + 0.15 * (1 if u < 0.5 else 0)
    v = (y % 64) / 64.0
    if 0.08 <= v < 0.24 and (x % 32) < 26:
        return (0.55, 0.68, 0.72)
    base = (0.5, 0.53, 0.5)
    return tuple(c * ridge * (0.96 + 0.04 * noise(x, y)) for c in base)


def container_ribs(x, y):
    # Ribs across a container's side and a darker rail top and bottom; tinted per container.
    if y < 3 or y >= 29:
        return (0.45, 0.45, 0.47)
    rib = 0.78 if (x % 6) < 2 else 0.92
    return (rib, rib, rib * 1.01)


def wall_concrete(x, y):
    # Precast panels 3 m wide: a seam between them, a coping along the top, a little grime.
    if y < 3:
        return (0.62, 0.62, 0.6)
    if x % 32 < 1:
        return (0.42, 0.42, 0.41)
    k = 0.92 + 0.08 * noise(x // 2, y // 2, 3) - 0.06 * (y / 32.0)
    return (0.78 * k, 0.77 * k, 0.74 * k)


def wall_brick(x, y):
    # Brick courses with offset joints, a concrete coping on top.
    if y < 3:
        return (0.6, 0.58, 0.55)
    row = (y - 3) // 4
    off = 4 if row % 2 else 0
    if (y - 3) % 4 == 3 or (x + off) % 8 == 7:
        return (0.62, 0.6, 0.56)
    k = 0.88 + 0.12 * noise((x + off) // 8, row, 5)
    return (0.58 * k, 0.3 * k, 0.22 * k)


PICTURES = {
    "lane_dash": (4, 32, lane_dash, True),
    "zebra": (32, 4, zebra, True),
    "facade_office": (64, 64, facade((0.78, 0.79, 0.8), (0.55, 0.57, 0.6), (0.32, 0.45, 0.58),
                                     window=(0.1, 0.9, 0.18, 0.82)), False),
    "facade_brick": (64, 64, facade((0.56, 0.3, 0.24), (0.9, 0.88, 0.82), (0.25, 0.32, 0.4),
                                    grain=0.18, band=(0.75, 0.7, 0.62)), False),
    "facade_stucco": (64, 64, facade((0.9, 0.82, 0.66), (0.7, 0.58, 0.42), (0.3, 0.38, 0.45),
                                     band=(0.8, 0.7, 0.55)), False),
    "facade_night": (64, 64, facade((0.07, 0.07, 0.1), (0.12, 0.12, 0.16), (0.1, 0.12, 0.2),
                                    lit=((0, 3), (1.0, 0.78, 0.38)), grain=0.1), False),
    "facade_night_b": (64, 64, facade((0.09, 0.07, 0.11), (0.14, 0.1, 0.16),
                                      (0.12, 0.1, 0.18), lit=((1, 2), (0.55, 0.85, 1.0)),
                                      grain=0.1), False),
    "facade_factory": (64, 64, corrugated, False),
    "container_ribs": (64, 32, container_ribs, False),
    "wall_concrete": (64, 32, wall_concrete, False),
    "wall_brick": (64, 32, wall_brick, False),
}


def write_all():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h, fn, alpha) in PICTURES.items():
        write_png(os.path.join(OUT, name + ".png"), w, h, fn, alpha)
    return sorted(PICTURES)
