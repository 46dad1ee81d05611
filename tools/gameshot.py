"""Takes a screenshot of a throw-away scene through the game binary itself, so what a preview
shows is what the game's loader and renderer make of the content. The scene lives in a
temporary content folder that links to everything in content/ but the scene list; nothing is
written into the repository.

A tool in a folder below tools/ finds it with
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
"""
import json
import os
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def screenshot(scene, out, build, size="1280x720", frames=3, quiet=False):
    """Runs the game in `build` on `scene` (a scene file's JSON object) for `frames` frames at
    `size` and writes its screenshot to `out`; returns the game's exit code. `quiet`: no sound
    device and none of the game's own messages."""
    with tempfile.TemporaryDirectory() as tmp:
        for entry in os.listdir(os.path.join(ROOT, "content")):
            if entry not in ("scenes", "registry.json"):
                os.symlink(os.path.join(ROOT, "content", entry), os.path.join(tmp, entry))
        os.mkdir(os.path.join(tmp, "scenes"))
        with open(os.path.join(tmp, "scenes", "preview.json"), "w") as f:
            json.dump(scene, f)
        with open(os.path.join(tmp, "registry.json"), "w") as f:
            json.dump({"scenes": ["preview"]}, f)
        cmd = [os.path.join(build, "moto-pursuit"), "--content", tmp, "--scene", "preview",
               "--frames", str(frames), "--screenshot", os.path.abspath(out), "--size", size,
               "--data-dir", os.path.join(tmp, "data")]
        if quiet:
            env = dict(os.environ, SDL_AUDIODRIVER="dummy")
            return subprocess.call(cmd, env=env, stderr=subprocess.DEVNULL)
        return subprocess.call(cmd)
