#!/usr/bin/env python3
"""Writes the particle textures of the effects (content/textures/fx/*.png).

Each picture is white-ish with the shape in its alpha: the effect's colour-over-lifetime tints
it, so one smoke picture serves black smoke and grey dust alike. They are small (32 to 128
pixels) because a software rasteriser pays for every texel it fetches, and their borders are
fully transparent so sheets can be tiled and mipmapped without bleeding.

  smoke.png  2 x 2 sheet of lumpy puffs, lit from above so a cloud has some volume
  fire.png   2 x 2 sheet of flame tongues, hot at the root
  flash.png  2 x 2 sheet of star-shaped muzzle flashes
  spark.png  a hot point with a short glow (stretched along its motion when drawn)
  glow.png   a soft round glow (the flash of an explosion)

Standard library only, and seeded, so a run writes the same bytes every time. Run from the
repository root: python3 tools/fx/make_fx_textures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngfile  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "textures", "fx")


def png(path, width, height, rgba):
    """rgba: a list of rows, each a list of (r, g, b, a) floats in 0..1."""
    rows = [bytes(max(0, min(255, int(v * 255 + 0.5))) for pixel in row for v in pixel)
            for row in rgba]
    pngfile.write(path, width, height, rows, 4)


def lattice(ix, iy, seed):
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = lattice(ix, iy, seed)
    b = lattice(ix + 1, iy, seed)
    c = lattice(ix, iy + 1, seed)
    d = lattice(ix + 1, iy + 1, seed)
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy


def fbm(x, y, seed, octaves=4):
    total, amp, norm = 0.0, 0.5, 0.0
    for o in range(octaves):
        total += amp * noise(x, y, seed + o * 17)
        norm += amp
        x, y, amp = x * 2.03, y * 2.03, amp * 0.5
    return total / norm


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def sheet(tile, cols, rows, make):
    """Lays out cols x rows tiles of `tile` pixels, tile k drawn by make(k, u, v), u, v in -1..1."""
    width, height = tile * cols, tile * rows
    out = [[(1, 1, 1, 0)] * width for _ in range(height)]
    for k in range(cols * rows):
        ox, oy = (k % cols) * tile, (k // cols) * tile
        for y in range(tile):
            for x in range(tile):
                u = (x + 0.5) / tile * 2 - 1
                v = (y + 0.5) / tile * 2 - 1
                out[oy + y][ox + x] = make(k, u, v)
    return width, height, out


def smoke(k, u, v):
    seed = 11 + k * 101
    # A billow: a handful of overlapping soft lumps, eaten into by noise at the edge.
    density = 0.0
    for i in range(6):
        cx = (lattice(i, k, 5) - 0.5) * 0.8
        cy = (lattice(i, k, 6) - 0.5) * 0.8
        rr = 0.3 + 0.2 * lattice(i, k, 7)
        d2 = ((u - cx) ** 2 + (v - cy) ** 2) / (rr * rr)
        density += math.exp(-d2 * 1.3)
    grain = fbm(u * 2.4 + k * 3.1, v * 2.4 - k * 1.3, seed)
    a = smoothstep(0.0, 2.2, density * (0.3 + 1.1 * grain)) ** 1.1
    # Lit from above: the top of a puff is lighter than its underside.
    shade = 0.68 + 0.32 * smoothstep(0.8, -0.8, v) * (0.75 + 0.5 * grain)
    edge = 1 - smoothstep(0.55, 0.98, math.hypot(u, v))
    return (shade, shade, shade, max(0.0, min(1.0, a * edge)))


def fire(k, u, v):
    seed = 51 + k * 37
    # A tongue of flame: a blob that narrows toward its tip (v runs down the picture, the tip
    # is at the top), its outline warped by noise so it looks torn and licking.
    wu = u + 0.32 * (fbm(u * 1.8 + k * 1.9, v * 1.8 + 4.0, seed) - 0.5)
    wv = v + 0.22 * (fbm(u * 1.8 - 3.0, v * 1.8 - k * 1.1, seed + 9) - 0.5)
    up = max(0.0, min(1.0, (0.6 - wv) / 1.5))  # 0 at the root, 1 at the tip
    width = 0.8 * (1 - 0.6 * up)
    d = math.hypot(wu / width, (wv - 0.1) / 0.92)
    body = 1 - smoothstep(0.35, 1.0, d)
    lick = fbm(u * 3.2 + k * 2.0, v * 3.2 - k, seed + 3)
    a = body * (0.55 + 0.6 * lick)
    heat = max(0.0, min(1.0, 1.25 - d * 1.2))
    edge = 1 - smoothstep(0.82, 0.98, math.hypot(u, v))
    return (1.0, 0.6 + 0.4 * heat, 0.3 + 0.7 * heat * heat, max(0.0, min(1.0, a * edge)))


def flash(k, u, v):
    spikes = (5, 6, 7, 6)[k]
    turn = k * 0.6
    r = math.hypot(u, v)
    angle = math.atan2(v, u) + turn
    # Long rays of uneven length around a hot core.
    lengths = [0.55 + 0.4 * lattice(i, k, 77) for i in range(spikes)]
    sector = (angle % (2 * math.pi)) / (2 * math.pi) * spikes
    i = int(sector) % spikes
    f = sector - math.floor(sector)
    ray = abs(f - 0.5) * 2  # 0 on the ray, 1 between rays
    length = lengths[i]
    arm = (1 - smoothstep(0.0, 0.8, ray + r * 0.5)) * (1 - smoothstep(length * 0.45, length, r))
    core = 1 - smoothstep(0.08, 0.5, r)
    a = max(core, arm * 0.9)
    heat = max(0.0, min(1.0, 1.2 - r * 1.4))
    edge = 1 - smoothstep(0.9, 0.99, max(abs(u), abs(v)))
    return (1.0, 0.85 + 0.15 * heat, 0.55 + 0.45 * heat, max(0.0, min(1.0, a * edge)))


def spark(u, v):
    r = math.hypot(u, v)
    core = 1 - smoothstep(0.0, 0.35, r)
    glow = (1 - smoothstep(0.2, 1.0, r)) ** 2
    a = max(core, glow * 0.55)
    w = 0.7 + 0.3 * core
    return (1.0, w, w * 0.9, a)


def glow(u, v):
    r = math.hypot(u, v)
    a = math.exp(-r * r * 4.5) * (1 - smoothstep(0.8, 1.0, r))
    return (1.0, 1.0, 1.0, a)


def single(size, make):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            row.append(make((x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1))
        rows.append(row)
    return size, size, rows


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "smoke.png"), *sheet(64, 2, 2, smoke))
    png(os.path.join(OUT, "fire.png"), *sheet(64, 2, 2, fire))
    png(os.path.join(OUT, "flash.png"), *sheet(64, 2, 2, flash))
    png(os.path.join(OUT, "spark.png"), *single(32, spark))
    png(os.path.join(OUT, "glow.png"), *single(64, glow))


if __name__ == "__main__":
    main()
