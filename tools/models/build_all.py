"""Builds every model of the game and writes them to content/models as binary glTF.

    blender -b -P tools/models/build_all.py                 # everything
    blender -b -P tools/models/build_all.py -- motorbike    # only the models named

Blender is only a tool here: the game reads the .glb files that this writes and never needs
Blender. Each model is checked as it is written (pivot on the ground, front along +Z, size),
and content/models/README.md is written again from what the files hold.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bpy  # noqa: E402

import glbinfo  # noqa: E402
import lowpoly  # noqa: E402
import families  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(REPO, 'content', 'models')
MAX_BYTES = 300 * 1024


def subtree(obj):
    out = [obj]
    for child in obj.children:
        out += subtree(child)
    return out


def keep_only(objects):
    keep = set(objects)
    for obj in list(bpy.context.scene.objects):
        if obj not in keep:
            bpy.data.objects.remove(obj, do_unlink=True)


def write(model, path, keep=None, drop=None):
    lowpoly.clear_scene()
    model.build()
    if keep is not None:
        top = bpy.data.objects[keep]
        keep_only(subtree(top))
        top.parent = None
        top.location = (0, 0, 0)
    if drop is not None:
        for name in drop:
            for obj in reversed(subtree(bpy.data.objects[name])):
                bpy.data.objects.remove(obj, do_unlink=True)
    lowpoly.export_glb(path, animations=model.clips)


def check(model, path, problems, part=False):
    info = glbinfo.inspect(path)
    name = os.path.basename(path)
    if info['bytes'] > MAX_BYTES:
        problems.append(f'{name}: {info["bytes"]} bytes, more than {MAX_BYTES}')
    if model.ground and not part and abs(info['min'][1]) > 0.02:
        problems.append(f'{name}: lowest point at y = {info["min"][1]:.3f}, not on the ground')
    if model.front and not part:
        node = info['nodes'].get(model.front)
        if node is None:
            problems.append(f'{name}: no node {model.front}')
        elif node['position'][2] <= 0:
            problems.append(f'{name}: {model.front} is not ahead of the pivot (z = '
                            f'{node["position"][2]:.2f})')
    unknown = [e for e in info['extensions'] if e != 'KHR_materials_emissive_strength']
    if unknown:
        problems.append(f'{name}: uses extensions {unknown}')
    return info


def main():
    argv = sys.argv[sys.argv.index('--') + 1:] if '--' in sys.argv else []
    wanted = set(argv)
    models = families.all_models()
    unknown = wanted - {m.name for m in models}
    if unknown:
        print('build_all: no such model: ' + ', '.join(sorted(unknown)))
        sys.exit(1)
    problems = []
    for model in models:
        if wanted and model.name not in wanted:
            continue
        path = os.path.join(OUT, model.name + '.glb')
        write(model, path)
        check(model, path, problems)
        if model.parts:
            dropped = [n for nodes in model.parts.values() for n in nodes]
            write(model, os.path.join(OUT, model.name + '_body.glb'), drop=dropped)
            check(model, os.path.join(OUT, model.name + '_body.glb'), problems, part=True)
            for suffix, nodes in model.parts.items():
                part = os.path.join(OUT, f'{model.name}_{suffix}.glb')
                write(model, part, keep=nodes[0])
                check(model, part, problems, part=True)
        print(f'build_all: wrote {model.name}')
    families.write_readme(OUT, models)
    if problems:
        print('build_all: problems:\n  ' + '\n  '.join(problems))
        sys.exit(1)


main()
