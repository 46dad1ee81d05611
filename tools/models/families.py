"""The list of every model, by family, and the README written from the files."""

import os

import glbinfo

import aircraft
import characters
import city
import guns
import robot
import vehicles

FAMILIES = [
    ('Rider, bike and robot', vehicles.RIDE + characters.RIDERS + robot.MODELS),
    ('Cars and wrecks', vehicles.CARS + vehicles.WRECKS),
    ('People on foot', characters.WALKERS),
    ('Aircraft', aircraft.MODELS),
    ('City kit', city.MODELS),
    ('Guns', guns.MODELS),
]


def all_models():
    return [m for _, models in FAMILIES for m in models]


INTRO = """# Models

Binary glTF 2.0 models of the game, written by `tools/models/build_all.py` (rebuild with
`blender -b -P tools/models/build_all.py`; see tools/models/README.md). Do not edit them by
hand: change the scripts and build again. This file is written by the same build.

Conventions, as the game reads them (`"mesh": "model:NAME.glb"` in a MeshRenderer):
- forward is +Z, up +Y, right +X; metres; the pivot is the centre of the ground the model
  stands on (guns: the grip; the robot and the aircraft: under their lowest point);
- every colour is a material's base colour (flat, no textures), except the riders, whose
  suit, helmet, gloves and boots sample the rider skin picture (see below);
- positions below are in the game's frame, relative to the model's pivot. glTF's own right
  is -X, so a file viewer shows x with the opposite sign;
- "parts" are the moving pieces also written alone, pivot at the piece's turning point and
  no rotation, plus `NAME_body.glb` without them, for a scene that gives each moving piece
  its own child object at the listed position (the wheels turn about X, a gun and a spinner
  about Y, a propeller about Z).

Sizes are width (X) x height (Y) x length (Z).
"""


def write_readme(out_dir, models):
    lines = [INTRO]
    for title, family in FAMILIES:
        lines.append(f'\n## {title}\n')
        for model in family:
            path = os.path.join(out_dir, model.name + '.glb')
            if not os.path.exists(path):
                continue
            info = glbinfo.inspect(path)
            size = [info['max'][k] - info['min'][k] for k in range(3)]
            lines.append(f'### {model.name}.glb\n')
            lines.append(model.about.strip() + '\n')
            lines.append(f'- size {size[0]:.2f} x {size[1]:.2f} x {size[2]:.2f} m, '
                         f'{info["triangles"]} triangles, {info["bytes"] / 1024:.0f} KB')
            named = [(n, v) for n, v in info['nodes'].items()
                     if n in model.nodes_about or n == model.name]
            for name, node in named:
                if name == model.name:
                    continue
                p = node['position']
                lines.append(f'- `{name}` at ({p[0]:.2f}, {p[1]:.2f}, {p[2]:.2f}): '
                             f'{model.nodes_about[name]}')
            for name, end in info['animations']:
                lines.append(f'- clip "{name}", {end:.2f} s')
            if model.parts:
                files = ', '.join(f'`{model.name}_{s}.glb` ({", ".join(nodes)})'
                                  for s, nodes in model.parts.items())
                lines.append(f'- parts: {files}; the rest: `{model.name}_body.glb`')
            lines.append('')
    with open(os.path.join(out_dir, 'README.md'), 'w') as f:
        f.write('\n'.join(lines).rstrip() + '\n')
