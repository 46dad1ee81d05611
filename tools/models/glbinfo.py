"""Reads back a .glb the way the game sees it, with nothing but the Python standard library.

    python3 tools/models/glbinfo.py content/models/*.glb

prints, for each file, its size, triangles, bounds and named nodes in the game's frame: glTF
faces +Z like the game, and the game mirrors X (its right is +X, glTF's right is -X), so a
position (x, y, z) in the file is (-x, y, z) in the game. build_all.py uses `inspect` to check
every model it writes (pivot on the ground, front along +Z) and to write the README tables.
"""

import json
import math
import os
import struct
import sys


def _mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def _trs(node):
    if 'matrix' in node:
        m = node['matrix']
        return [[m[c * 4 + r] for c in range(4)] for r in range(4)]
    tx, ty, tz = node.get('translation', (0, 0, 0))
    x, y, z, w = node.get('rotation', (0, 0, 0, 1))
    sx, sy, sz = node.get('scale', (1, 1, 1))
    r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return [[r[0][0] * sx, r[0][1] * sy, r[0][2] * sz, tx],
            [r[1][0] * sx, r[1][1] * sy, r[1][2] * sz, ty],
            [r[2][0] * sx, r[2][1] * sy, r[2][2] * sz, tz],
            [0, 0, 0, 1]]


def _apply(m, p):
    return [sum(m[i][k] * p[k] for k in range(3)) + m[i][3] for i in range(3)]


def read(path):
    with open(path, 'rb') as f:
        data = f.read()
    magic, version, length = struct.unpack_from('<4sII', data, 0)
    if magic != b'glTF' or version != 2:
        raise ValueError(f'{path}: not a binary glTF 2.0 file')
    size, kind = struct.unpack_from('<I4s', data, 12)
    if kind != b'JSON':
        raise ValueError(f'{path}: the first chunk is not JSON')
    return json.loads(data[20:20 + size]), len(data)


def inspect(path):
    """A summary dict of the model at `path`, in the game's frame (X mirrored)."""
    gltf, size = read(path)
    nodes = gltf.get('nodes', [])
    accessors = gltf.get('accessors', [])
    meshes = gltf.get('meshes', [])
    scene = gltf.get('scenes', [{}])[gltf.get('scene', 0)]
    world = {}
    parents = {}

    def walk(i, parent):
        world[i] = _mat_mul(parent, _trs(nodes[i]))
        for c in nodes[i].get('children', []):
            parents[c] = i
            walk(c, world[i])

    ident = [[1 if i == j else 0 for j in range(4)] for i in range(4)]
    for r in scene.get('nodes', []):
        walk(r, ident)

    lo = [math.inf] * 3
    hi = [-math.inf] * 3
    triangles = 0
    primitives = 0
    for i, node in enumerate(nodes):
        if 'mesh' not in node or i not in world:
            continue
        for prim in meshes[node['mesh']]['primitives']:
            primitives += 1
            pos = accessors[prim['attributes']['POSITION']]
            count = accessors[prim['indices']]['count'] if 'indices' in prim else pos['count']
            triangles += count // 3
            mn, mx = pos['min'], pos['max']
            for corner in range(8):
                p = [mx[k] if corner >> k & 1 else mn[k] for k in range(3)]
                q = _apply(world[i], p)
                for k in range(3):
                    lo[k] = min(lo[k], q[k])
                    hi[k] = max(hi[k], q[k])
    # Into the game's frame: mirror X.
    lo[0], hi[0] = -hi[0], -lo[0]

    named = {}
    for i, node in enumerate(nodes):
        if i in world and 'name' in node:
            p = _apply(world[i], (0, 0, 0))
            named[node['name']] = {
                'position': (-p[0], p[1], p[2]),
                'parent': nodes[parents[i]].get('name') if i in parents else None,
                'mesh': 'mesh' in node,
            }
    animations = []
    for anim in gltf.get('animations', []):
        end = 0.0
        for sampler in anim['samplers']:
            end = max(end, accessors[sampler['input']]['max'][0])
        animations.append((anim.get('name', ''), end))
    return {
        'file': os.path.basename(path),
        'bytes': size,
        'triangles': triangles,
        'primitives': primitives,
        'min': tuple(lo),
        'max': tuple(hi),
        'nodes': named,
        'materials': [m.get('name', '') for m in gltf.get('materials', [])],
        'images': len(gltf.get('images', [])),
        'skins': len(gltf.get('skins', [])),
        'animations': animations,
        'extensions': gltf.get('extensionsUsed', []),
        'attributes': sorted({a for m in meshes for p in m['primitives'] for a in p['attributes']}),
    }


def fmt(v):
    return '(' + ', '.join(f'{c:.2f}' + '' for c in v) + ')'


def main(paths):
    for path in paths:
        info = inspect(path)
        size = [info['max'][k] - info['min'][k] for k in range(3)]
        print(f"{info['file']}: {info['bytes'] / 1024:.1f} KB, {info['triangles']} triangles in "
              f"{info['primitives']} parts, size {fmt(size)} m, bounds {fmt(info['min'])} .. "
              f"{fmt(info['max'])}")
        print(f"  materials {info['materials']}  attributes {info['attributes']}"
              f"  extensions {info['extensions']}")
        for name, n in info['nodes'].items():
            print(f"  node {name}{' (mesh)' if n['mesh'] else ''} at {fmt(n['position'])}"
                  f" under {n['parent']}")
        for name, end in info['animations']:
            print(f'  clip {name}: {end:.3f} s')


if __name__ == '__main__':
    main(sys.argv[1:])
