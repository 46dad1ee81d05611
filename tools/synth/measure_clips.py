#!/usr/bin/env python3
"""Listen-check by numbers: prints what each clip measures and can draw its waveform.

    tools/synth/measure_clips.py content/audio/*.wav            one line per clip
    tools/synth/measure_clips.py --png OUT_DIR content/audio/x.wav   also OUT_DIR/x.png

Per clip: rate, length, size, peak and RMS level (dBFS), DC offset, the largest step between
two neighbouring samples (a click shows as a step far above the clip's usual ones), and the
edges: a one-shot should start and end on silence; a loop ("loop" in the line) should step
across its seam (last sample to first) no more than 99.9 % of its steps inside.
Standard library only, so it runs wherever Python does.
"""
import math
import os
import struct
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngfile  # noqa: E402

# Clips that repeat in the game; everything else is a one-shot.
LOOPS = {
    "gamePlay", "menuMusic", "city1Music", "city2Music", "city3Music", "city4Music",
    "city5Music", "fireLoop", "bikeEngine", "bikeIdle", "carEngine", "planeEngine",
}


def read(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError(f"{path}: {8 * w.getsampwidth()}-bit, expected 16-bit")
        rate, channels, frames = w.getframerate(), w.getnchannels(), w.getnframes()
        data = w.readframes(frames)
    samples = struct.unpack(f"<{len(data) // 2}h", data)
    if channels > 1:
        samples = samples[::channels]
    return rate, channels, [s / 32768.0 for s in samples]


def db(x):
    return 20.0 * math.log10(x) if x > 0 else -math.inf


def measure(path):
    rate, channels, x = read(path)
    name = os.path.splitext(os.path.basename(path))[0]
    n = len(x)
    peak = max((abs(v) for v in x), default=0.0)
    mean = sum(x) / n if n else 0.0
    rms = math.sqrt(sum(v * v for v in x) / n) if n else 0.0
    steps = sorted(abs(x[i + 1] - x[i]) for i in range(n - 1))
    biggest = steps[-1] if steps else 0.0
    typical = steps[int(0.999 * (len(steps) - 1))] if steps else 0.0
    loop = name in LOOPS
    if loop:
        edge = abs(x[0] - x[-1])
        edge_ok = edge <= max(typical, 1e-4)
        edge_text = f"seam step {edge:.4f} {'ok' if edge_ok else 'CLICK'}"
    else:
        edge = max(abs(x[0]), abs(x[-1]))
        edge_ok = edge < 1e-3
        edge_text = f"edges {edge:.4f} {'ok' if edge_ok else 'NOT SILENT'}"
    dc_ok = abs(mean) < 1e-3
    return {
        "name": name, "rate": rate, "channels": channels, "seconds": n / rate,
        "bytes": os.path.getsize(path), "peak": db(peak), "rms": db(rms), "dc": mean,
        "biggest": biggest, "typical": typical, "loop": loop, "ok": edge_ok and dc_ok,
        "edge": edge_text, "samples": x,
    }


def png(path, width, height, pixels):
    """Writes an 8-bit grey PNG from rows of bytes."""
    pngfile.write(path, width, height, pixels, 1)


def waveform(x, path, width=1200, height=240):
    """Min/max per column in black on white, with the -3 dBFS lines in grey."""
    rows = [[255] * width for _ in range(height)]
    mid = height / 2
    limit = 10 ** (-3 / 20)
    for y in (int(mid - limit * mid), int(mid + limit * mid) - 1, int(mid)):
        rows[y] = [200] * width
    per = max(1, len(x) // width)
    for col in range(width):
        part = x[col * per:(col + 1) * per] or [0.0]
        top = int(mid - max(part) * mid)
        bottom = int(mid - min(part) * mid)
        for y in range(max(0, top), min(height, bottom + 1)):
            rows[y][col] = 0
    png(path, width, height, rows)


def main(argv):
    out_dir = None
    if len(argv) >= 2 and argv[0] == "--png":
        out_dir, argv = argv[1], argv[2:]
        os.makedirs(out_dir, exist_ok=True)
    if not argv:
        print(__doc__.strip())
        return 1
    failed = 0
    for path in argv:
        try:
            m = measure(path)
        except (OSError, ValueError, wave.Error, struct.error) as e:
            print(f"INSPECT: {path}: {e}")
            failed += 1
            continue
        failed += not m["ok"]
        print(f"{m['name']:<16} {m['rate']:>5} Hz {m['channels']}ch {m['seconds']:7.3f} s "
              f"{m['bytes'] / 1024:8.1f} KiB  peak {m['peak']:6.2f}  rms {m['rms']:6.2f}  "
              f"dc {m['dc']:+.5f}  step max {m['biggest']:.3f} (99.9% {m['typical']:.3f})  "
              f"{'loop' if m['loop'] else 'once'}  {m['edge']}")
        if out_dir:
            waveform(m["samples"], os.path.join(out_dir, m["name"] + ".png"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
