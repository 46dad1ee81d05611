#!/usr/bin/env python3
"""Writes the render tests' fixture content: a glTF model and a few small pictures.

Run from anywhere: python3 tests/scenes/render/make_fixtures.py. Uses only the standard library,
so the pictures are written as PNGs by hand (zlib + CRC).
"""
import base64
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, pixel):
    """PNG bytes of an RGBA picture; pixel(x, y) gives (r, g, b, a), y = 0 the top row."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        out = struct.pack(">I", len(data)) + kind + data
        return out + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def write(path, data):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def cube():
    """A unit cube in glTF's own terms: right-handed, faces wound counter-clockwise."""
    faces = [  # normal, right, up (right x up = normal, so the corners run counter-clockwise)
        ((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
        ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
        ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
    ]
    pos, nor, uv, idx = [], [], [], []
    for n, r, u in faces:
        base = len(pos)
        for sx, sy, tu, tv in ((-1, -1, 0, 1), (1, -1, 1, 1), (1, 1, 1, 0), (-1, 1, 0, 0)):
            pos.append(tuple(0.5 * (n[i] + sx * r[i] + sy * u[i]) for i in range(3)))
            nor.append(n)
            uv.append((tu, tv))
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nor, uv, idx


def crate():
    pos, nor, uv, idx = cube()
    blob = bytearray()
    views, accessors = [], []

    def add(data, fmt, count, kind, component, target, minmax=None):
        while len(blob) % 4:
            blob.append(0)
        offset = len(blob)
        for item in data:
            blob.extend(struct.pack(fmt, *(item if isinstance(item, tuple) else (item,))))
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(blob) - offset,
                      "target": target})
        acc = {"bufferView": len(views) - 1, "componentType": component, "count": count,
               "type": kind}
        if minmax:
            acc["min"], acc["max"] = minmax
        accessors.append(acc)
        return len(accessors) - 1

    p = add(pos, "<3f", len(pos), "VEC3", 5126, 34962, ([-0.5] * 3, [0.5] * 3))
    n = add(nor, "<3f", len(nor), "VEC3", 5126, 34962)
    t = add(uv, "<2f", len(uv), "VEC2", 5126, 34962)
    i = add(idx, "<H", len(idx), "SCALAR", 5123, 34963)
    picture = png(2, 2, lambda x, y: (255, 255, 255, 255) if (x + y) % 2 == 0 else (40, 40, 40, 255))
    model = {
        "asset": {"version": "2.0", "generator": "make_fixtures.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Crate", "mesh": 0, "translation": [2, 0, 0], "scale": [1, 2, 1]}],
        "meshes": [{"name": "Crate", "primitives": [
            {"attributes": {"POSITION": p, "NORMAL": n, "TEXCOORD_0": t}, "indices": i,
             "material": 0}]}],
        "materials": [{"name": "Paint", "pbrMetallicRoughness": {
            "baseColorFactor": [1, 0.5, 0.25, 1], "baseColorTexture": {"index": 0}}}],
        "textures": [{"source": 0}],
        "images": [{"uri": "data:image/png;base64," + base64.b64encode(picture).decode()}],
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," +
                            base64.b64encode(bytes(blob)).decode()}],
        "bufferViews": views,
        "accessors": accessors,
    }
    write("models/crate.gltf", json.dumps(model, indent=1).encode())


def textures():
    # Solid colours the screenshot tests look for, and a stripe with see-through holes.
    write("textures/green.png", png(4, 4, lambda x, y: (20, 220, 40, 255)))
    write("textures/purple.png", png(4, 4, lambda x, y: (150, 30, 200, 255)))
    write("textures/holes.png",
          png(8, 8, lambda x, y: (255, 255, 255, 255) if x < 4 else (255, 255, 255, 0)))


if __name__ == "__main__":
    crate()
    textures()
