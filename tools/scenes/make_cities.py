#!/usr/bin/env python3
"""Writes the five cities (content/scenes/cities/city1.json ... city5.json) and their pictures
(content/textures/city/). Standard library only. Run from the repository root:

    python3 tools/scenes/make_cities.py [--check] [--out DIR]

Each city file is a scene of its own (load it to look at or test the city alone) with four
roots: Navigation (the bake settings), Sun (light, ambient and fog), City (Ground, Roads,
Buildings, Props, Landmarks, ...) and Routes (the actors' way-points). A level scene takes all
four as they are: see city/__init__.py and content/scenes/README.md. A plan that cannot make a
playable city stops the tool with one line saying what and where; --check builds and checks
every city without writing anything; --out DIR writes the city files into DIR instead (the
tests compare them with the committed ones).
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from city import districts, textures  # noqa: E402
from city.kit import ROOT  # noqa: E402
from city.plan import PlanError  # noqa: E402

OUT = os.path.join(ROOT, "content", "scenes", "cities")


def dumps(doc):
    text = json.dumps(doc, indent=1)
    # Keep number lists (positions, colours) on one line.
    return re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]",
                  lambda m: "[" + " ".join(m.group(1).split()) + "]", text) + "\n"


def main(argv):
    check = "--check" in argv
    out = OUT
    if "--out" in argv:
        i = argv.index("--out")
        if i + 1 >= len(argv):
            print("make_cities: --out needs a folder", file=sys.stderr)
            return 2
        out = argv[i + 1]
    built = []
    for n in sorted(districts.DISTRICTS):
        try:
            d = districts.build(n)
        except PlanError as e:
            print("make_cities: city%d: %s" % (n, e), file=sys.stderr)
            return 1
        built.append(d)
    if check:
        for d in built:
            print("city%d %s: %d objects, %d triangles" % (d.number, d.title, d.info["objects"],
                                                           d.info["triangles"]))
        return 0
    if out == OUT:
        textures.write_all()
    os.makedirs(out, exist_ok=True)
    for d in built:
        doc = {"comment": "%s (level position %d). Written by tools/scenes/make_cities.py; edit "
                          "the script, not this file." % (d.title, d.number),
               "objects": d.roots}
        with open(os.path.join(out, "city%d.json" % d.number), "w") as f:
            f.write(dumps(doc))
        print("city%d %s: %d objects, %d triangles" % (d.number, d.title, d.info["objects"],
                                                       d.info["triangles"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
