"""Shows models through the game itself: writes a one-off scene with the models in a row and
takes a screenshot with the game binary, so what you see is what the game's loader and
renderer make of the files (axes, colours, sizes).

    python3 tools/models/engine_preview.py OUT.png [--build build] [--back] [--yaw DEG]
        [--material RiderSkin] [--texture skins/rider_2] motorbike rider_1 ...

Needs a display (run under `xvfb-run -a` on a machine without one). Nothing is written into
the repository: the scene lives in a temporary content folder that links to content/.
"""

import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import gameshot  # noqa: E402
import glbinfo  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('models', nargs='+')
    ap.add_argument('--build', default=os.path.join(REPO, 'build'))
    ap.add_argument('--back', action='store_true', help='look from behind (the chase view)')
    ap.add_argument('--yaw', type=float, default=None)
    ap.add_argument('--pitch', type=float, default=18)
    ap.add_argument('--size', default='1280x720')
    ap.add_argument('--views', type=int, default=4, choices=(1, 4))
    ap.add_argument('--gap', type=float, default=0.6)
    ap.add_argument('--material', default=None)
    ap.add_argument('--tints', default=None,
                    help='semicolon-separated r,g,b tints, one per model')
    args = ap.parse_args()

    # "motorbike+rider_1" puts both models at the same place (a rider on the bike).
    infos = []
    for group in args.models:
        parts = [glbinfo.inspect(os.path.join(REPO, 'content', 'models', n + '.glb'))
                 for n in group.split('+')]
        infos.append({'min': [min(p['min'][k] for p in parts) for k in range(3)],
                      'max': [max(p['max'][k] for p in parts) for k in range(3)]})
    width = sum(i['max'][0] - i['min'][0] for i in infos) + args.gap * (len(infos) - 1)
    x = -width / 2
    objects = []
    top = 0.0
    depth = 0.0
    tints = [list(map(float, t.split(','))) + [1] for t in args.tints.split(';')] \
        if args.tints else None
    for k, (name, info) in enumerate(zip(args.models, infos)):
        w = info['max'][0] - info['min'][0]
        px = x - info['min'][0]
        x += w + args.gap
        top = max(top, info['max'][1])
        depth = max(depth, info['max'][2] - info['min'][2])
        for j, part in enumerate(name.split('+')):
            renderer = {'type': 'MeshRenderer', 'mesh': f'model:{part}.glb'}
            if args.material and part.startswith('rider'):
                renderer['material'] = args.material
            if tints:
                renderer['color'] = tints[k % len(tints)]
            objects.append({'name': f'{k}_{j}_{part}', 'position': [px, 0, 0],
                            'components': [renderer]})

    # Views as (yaw, pitch): yaw 180 looks back along -Z at the models' fronts.
    if args.views == 1:
        yaw = args.yaw if args.yaw is not None else (20 if args.back else 205)
        views = [(yaw, args.pitch, [0, 0, 1, 1])]
    else:
        views = [(205, 16, [0, 0.5, 0.5, 0.5]), (18, 24, [0.5, 0.5, 0.5, 0.5]),
                 (270, 6, [0, 0, 0.5, 0.5]), (160, 55, [0.5, 0, 0.5, 0.5])]
    cameras = []
    for i, (yaw, pitch, rect) in enumerate(views):
        aspect = 16 / 9
        half_v = math.radians(30)
        half_h = math.atan(math.tan(half_v) * aspect)
        across = abs(math.cos(math.radians(yaw))) * width + abs(math.sin(math.radians(yaw))) * depth
        dist = max(across / 2 / math.tan(half_h), top / 2 / math.tan(half_v)) * 1.45 + depth / 2
        cy = top * 0.45
        fx = math.sin(math.radians(yaw)) * math.cos(math.radians(pitch))
        fz = math.cos(math.radians(yaw)) * math.cos(math.radians(pitch))
        fy = -math.sin(math.radians(pitch))
        cameras.append({'name': 'MainCamera' if i == 0 else f'Camera{i}',
                        'tag': 'MainCamera' if i == 0 else 'Untagged',
                        'position': [-fx * dist, cy - fy * dist, -fz * dist],
                        'rotation': [pitch, yaw, 0],
                        'components': [{'type': 'Camera', 'fieldOfView': 60, 'nearClip': 0.05,
                                        'farClip': 1000, 'depth': i, 'viewportRect': rect,
                                        'clearColor': [0.55, 0.7, 0.88, 1]}]})
    span = max(width, depth, top)
    scene = {'objects': cameras + [
        {'name': 'Sun', 'rotation': [50, -35, 0], 'components': [
            {'type': 'Light', 'intensity': 1.05, 'shadows': True, 'shadowDistance': 200},
            {'type': 'RenderSettings', 'ambientColor': [0.5, 0.52, 0.58, 1]}]},
        {'name': 'Ground', 'scale': [span * 4, 1, span * 4],
         'components': [{'type': 'MeshRenderer', 'mesh': 'plane',
                         'color': [0.45, 0.47, 0.5, 1]}]},
    ] + objects}

    sys.exit(gameshot.screenshot(scene, args.out, args.build, size=args.size))


if __name__ == '__main__':
    main()
