#!/usr/bin/env python3
"""Renders the story's voice lines into content/audio/voice*.wav.

    tools/voices/render.py [--synth PATH] [--out DIR] [name...]

Each line is spoken by espeak-ng (Debian's espeak-ng package; needed only to re-render, not to
build or play) and finished by the synth tool's voice mode (`mp_synth --voice`), which trims,
cleans, places and levels it. The WAVs are committed, so nobody else needs either tool.

--synth  the mp_synth binary (default: build/tools/synth/mp_synth, from `make build`)
--out    where the clips go (default: content/audio)
name     render only these lines (default: all)

The same espeak-ng version gives byte-identical files on every run.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Who speaks, and how. espeak-ng voice (language + variant), words per minute, pitch (0-99),
# and the synth tool's finishing style: "room" is the interrogation room, "radio" the dispatch
# channel. Each speaker has his own accent or timbre, so a listener tells them apart at once.
SPEAKERS = {
    "cop": {"voice": "en-us+m3", "speed": 155, "pitch": 40, "style": "room"},
    "prisoner": {"voice": "en-gb+croak", "speed": 150, "pitch": 48, "style": "room"},
    "rb": {"voice": "en-us+m7", "speed": 138, "pitch": 28, "style": "room"},
    "dispatcher": {"voice": "en-us+f4", "speed": 165, "pitch": 50, "style": "radio"},
}

# The lines, by story (the scene number whose typed story they voice) and in playing order.
# The typed texts are short chat lines; spoken, they are written out as said ("Mister",
# "you") and the two one-line reports become the dispatcher's radio calls.
LINES = [
    # Story 1: "Cop: Where is MR. RB / Prisoner: He is in the city club, catch him if u can."
    ("voiceStory1Cop", 1, "cop", "Where is Mister R B?"),
    ("voiceStory1Prisoner", 1, "prisoner", "He is in the city club. Catch him if you can."),
    # Story 2: "Cop: Mr. RB finally you are busted."
    ("voiceStory2Cop", 2, "cop", "Mister R B. Finally, you are busted."),
    # Story 6: the brother and the sea port.
    ("voiceStory6Cop1", 6, "cop", "Your brother is involved in drug dealing?"),
    ("voiceStory6Rb1", 6, "rb", "Yes."),
    ("voiceStory6Cop2", 6, "cop", "Where is he?"),
    ("voiceStory6Rb2", 6, "rb", "You can find him at the countryside sea port."),
    # Story 9: "Mr. RB's brother is arrested"
    ("voiceStory9Dispatch", 9, "dispatcher", "Dispatch to all units. Mister R B's brother is arrested."),
    # Story 16: the explosives and Doctor Jay.
    ("voiceStory16Cop1", 16, "cop", "Who is involved in explosives smuggling?"),
    ("voiceStory16Rb1", 16, "rb", "Doctor Jay."),
    ("voiceStory16Cop2", 16, "cop", "Where can we find him?"),
    ("voiceStory16Rb2", 16, "rb", "The main city building."),
    # Story 17: "Explosives smuggling accused person is arrested"
    ("voiceStory17Dispatch", 17, "dispatcher",
     "Dispatch to all units. The explosives smuggling suspect is arrested."),
]


def render(name, speaker, text, synth, out_dir, work):
    s = SPEAKERS[speaker]
    raw = os.path.join(work, name + ".raw.wav")
    # Arguments as a list, never through a shell: the texts carry quotes and full stops.
    subprocess.run(["espeak-ng", "-v", s["voice"], "-s", str(s["speed"]), "-p", str(s["pitch"]),
                    "-w", raw, "--", text], check=True)
    subprocess.run([synth, "--voice", s["style"], raw, os.path.join(out_dir, name + ".wav")],
                   check=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--synth", default=os.path.join(ROOT, "build", "tools", "synth", "mp_synth"))
    parser.add_argument("--out", default=os.path.join(ROOT, "content", "audio"))
    parser.add_argument("names", nargs="*")
    args = parser.parse_args(argv)

    if shutil.which("espeak-ng") is None:
        print("VOICES: espeak-ng is not installed (apt-get install espeak-ng)", file=sys.stderr)
        return 1
    if not os.access(args.synth, os.X_OK):
        print(f"VOICES: no synth tool at {args.synth} (make build, or pass --synth)",
              file=sys.stderr)
        return 1
    known = {line[0] for line in LINES}
    unknown = [n for n in args.names if n not in known]
    if unknown:
        print(f"VOICES: unknown line {unknown[0]!r}; lines: {' '.join(sorted(known))}",
              file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, _story, speaker, text in LINES:
            if args.names and name not in args.names:
                continue
            try:
                render(name, speaker, text, args.synth, args.out, work)
            except subprocess.CalledProcessError as e:
                print(f"VOICES: {name}: {e.cmd[0]} failed with exit code {e.returncode}",
                      file=sys.stderr)
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
