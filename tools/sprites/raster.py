"""Small anti-aliased 2D drawing on numpy arrays, and a PNG writer, for the menu sprites.

Shapes are signed distance fields (negative inside, in pixels); `cover` turns a field into a
coverage mask with a one-pixel soft edge, and `paint` lays a colour (or a per-pixel colour
array) over an RGBA picture with that mask. Pictures are float arrays of shape (h, w, 4),
straight (not premultiplied) alpha, 0..1.

Runs inside Blender's Python (which ships numpy): the sprite scripts here are started with
`blender -b -P ...`. The PNG goes through tools/pngfile.py, so the files are the same bytes on
every run.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngfile  # noqa: E402


def canvas(w, h, color=(0, 0, 0, 0)):
    img = np.zeros((h, w, 4), dtype=np.float64)
    img[:, :] = color
    return img


def grid(w, h):
    """Pixel centres: x to the right, y down, as the picture is seen."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    return xs + 0.5, ys + 0.5


def cover(d, soft=1.0):
    return np.clip(0.5 - d / soft, 0.0, 1.0)


def paint(img, mask, color):
    """Source-over of `color` (4 floats, or an (h, w, 4) array) with coverage `mask`."""
    color = np.asarray(color, dtype=np.float64)
    if color.ndim == 1:
        color = np.broadcast_to(color, img.shape)
    a = color[..., 3] * mask
    out_a = a + img[..., 3] * (1 - a)
    safe = np.where(out_a > 1e-9, out_a, 1)
    for c in range(3):
        img[..., c] = (color[..., c] * a + img[..., c] * img[..., 3] * (1 - a)) / safe
    img[..., 3] = out_a
    return img


# ---- distance fields ----

def rounded_rect(x, y, cx, cy, hw, hh, r):
    qx = np.abs(x - cx) - (hw - r)
    qy = np.abs(y - cy) - (hh - r)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def circle(x, y, cx, cy, r):
    return np.hypot(x - cx, y - cy) - r


def ring(x, y, cx, cy, r, half_width):
    return np.abs(np.hypot(x - cx, y - cy) - r) - half_width


def segment(x, y, ax, ay, bx, by, half_width):
    """A stroke from a to b with round ends."""
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    t = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0, 1)
    return np.hypot(px - t * dx, py - t * dy) - half_width


def polyline(x, y, points, half_width):
    d = None
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        s = segment(x, y, ax, ay, bx, by, half_width)
        d = s if d is None else np.minimum(d, s)
    return d


def polygon(x, y, points):
    """A filled polygon (any simple shape, either winding)."""
    n = len(points)
    d = None
    inside = np.zeros_like(x, dtype=bool)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        s = segment(x, y, ax, ay, bx, by, 0)
        d = s if d is None else np.minimum(d, s)
        crosses = ((ay > y) != (by > y)) & (x < (bx - ax) * (y - ay) / (by - ay + 1e-12) + ax)
        inside ^= crosses
    return np.where(inside, -d, d)


def star(cx, cy, r_out, r_in, points=5, turn=-np.pi / 2):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + i * np.pi / points
        pts.append((cx + r * np.cos(a), cy + r * np.sin(a)))
    return pts


# ---- colour helpers ----

def vertical_gradient(h, w, top, bottom):
    t = (np.arange(h, dtype=np.float64) + 0.5) / h
    top = np.asarray(top, dtype=np.float64)
    bottom = np.asarray(bottom, dtype=np.float64)
    col = top[None, :] * (1 - t[:, None]) + bottom[None, :] * t[:, None]
    return np.broadcast_to(col[:, None, :], (h, w, 4)).copy()


def radial_gradient(x, y, cx, cy, r, inner, outer):
    t = np.clip(np.hypot(x - cx, y - cy) / r, 0, 1)[..., None]
    inner = np.asarray(inner, dtype=np.float64)
    outer = np.asarray(outer, dtype=np.float64)
    return inner * (1 - t) + outer * t


def shadow(img, mask, offset=(0, 6), blur=8, alpha=0.45):
    """A soft drop shadow of `mask` under what is already drawn (call before drawing it)."""
    h, w = mask.shape
    m = np.roll(np.roll(mask, offset[1], axis=0), offset[0], axis=1)
    k = max(int(blur), 1)
    # A box blur, three times, is close enough to a gaussian for a shadow.
    for _ in range(3):
        c = np.cumsum(np.pad(m, ((0, 0), (k + 1, k)), mode="edge"), axis=1)
        m = (c[:, 2 * k + 1:] - c[:, :-2 * k - 1]) / (2 * k + 1)
        c = np.cumsum(np.pad(m, ((k + 1, k), (0, 0)), mode="edge"), axis=0)
        m = (c[2 * k + 1:, :] - c[:-2 * k - 1, :]) / (2 * k + 1)
    return paint(img, m[:h, :w], (0, 0, 0, alpha))


def dilate(mask, radius):
    """The mask grown by `radius` pixels (a round brush)."""
    out = mask.copy()
    rr = int(np.ceil(radius))
    for dy in range(-rr, rr + 1):
        for dx in range(-rr, rr + 1):
            if dx * dx + dy * dy > radius * radius:
                continue
            out = np.maximum(out, np.roll(np.roll(mask, dy, axis=0), dx, axis=1))
    return out


def sticker(img, radius, color):
    """Puts a solid outline of `radius` pixels around a cut-out picture, as a sticker has."""
    halo = dilate(img[..., 3], radius)
    out = canvas(img.shape[1], img.shape[0])
    paint(out, halo, color)
    return composite(out, img, 0, 0)


# ---- output ----

def write_png(path, img):
    """Writes an RGBA picture (floats 0..1) as an 8-bit PNG."""
    data = np.clip(np.round(img * 255), 0, 255).astype(np.uint8)
    h, w = data.shape[:2]
    pngfile.write(path, w, h, (data[y].tobytes() for y in range(h)), 4)


def read_png_rgba(path):
    """Reads back a PNG as floats, through Blender's image loader (any format it knows)."""
    import bpy
    image = bpy.data.images.load(path, check_existing=False)
    w, h = image.size
    px = np.array(image.pixels[:], dtype=np.float64).reshape(h, w, 4)[::-1]
    bpy.data.images.remove(image)
    return px


def composite(dst, src, x0, y0):
    """Lays `src` over `dst` with its top-left corner at (x0, y0), clipped to `dst`."""
    h, w = src.shape[:2]
    H, W = dst.shape[:2]
    ax, ay = max(x0, 0), max(y0, 0)
    bx, by = min(x0 + w, W), min(y0 + h, H)
    if ax >= bx or ay >= by:
        return dst
    part = src[ay - y0:by - y0, ax - x0:bx - x0]
    region = dst[ay:by, ax:bx]
    paint(region, part[..., 3], np.concatenate([part[..., :3], np.ones_like(part[..., :1])],
                                                axis=-1))
    dst[ay:by, ax:bx] = region
    return dst
