#!/usr/bin/env python3
"""Pictures with no display against the same pictures in a window under
Xvfb: --output, --status, --frames, --output DIR/ of a folder, and the
thumbnailer's command line, each drawn both ways by the real viewer and
compared pixel by pixel with the real-window tests' tolerance.

    check_offscreen.py --viewer BUILD/aseviewer --source SOURCE_DIR
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
import drive  # noqa: E402  (its PNG reader and its pixel comparison)

# Of the pixels of a picture, how many may differ by more than the e2e
# tolerance (32 a channel): none has on llvmpipe; a few edge pixels are let
# be for a rasterizer that splits the picture into other tiles.
SHARE = 0.0005


def cases(source):
    data = os.path.join(source, "tests/data")
    return [
        # (name, arguments, pictures it writes)
        ("the sample, textured", ["--output", "OUT/statue.png", "statue/statue.ase"], ["statue.png"]),
        ("the sample from above, wireframe, with its status line",
         ["--mode", "wireframe", "--elevation", "60", "--status", "--size", "640x480", "--output",
          "OUT/statue-status.png", "statue/statue.ase"], ["statue-status.png"]),
        ("a scene of cameras and lights", ["--output", "OUT/helpers.png",
                                           os.path.join(data, "helpers-cameras-lights.ase")], ["helpers.png"]),
        ("a scene of glass over a box, plain", ["--mode", "plain", "--output", "OUT/glass.png",
                                                os.path.join(data, "glass-over-box.ase")], ["glass.png"]),
        ("a scene lit by its own lights, on a background colour",
         ["--lights", "scene", "--background", "0.2,0.3,0.4", "--output", "OUT/lights.png",
          os.path.join(data, "lights-omni-spot-directional.ase")], ["lights.png"]),
        ("an animation's frames", ["--frames", "0:20:10", "--size", "320x240", "--output", "OUT/turn-%04d.png",
                                   os.path.join(data, "anim-turning-cube.ase")],
         ["turn-0000.png", "turn-0010.png", "turn-0020.png"]),
        ("a folder's thumbnails", ["--size", "256x256", "--output", "OUT/thumbs/", "folder"],
         ["thumbs/doc-textured-cube.png", "thumbs/lowpoly-sphere.png"]),
        ("the thumbnailer's command line", ["--size=128x128", "--output", "OUT/thumbnail.png", "--",
                                            os.path.join(data, "doc-textured-cube.ase")], ["thumbnail.png"]),
    ]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--viewer", required=True)
    p.add_argument("--source", required=True)
    a = p.parse_args()
    failed = 0

    def check(ok, what):
        nonlocal failed
        print("%s  %s" % ("ok  " if ok else "FAIL", what))
        failed += not ok

    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(os.path.join(a.source, "sample"), os.path.join(work, "statue"))
        folder = os.path.join(work, "folder")
        os.makedirs(os.path.join(folder, "media"))
        data = os.path.join(a.source, "tests/data")
        for f in ["doc-textured-cube.ase", "lowpoly-sphere.ase"]:
            shutil.copy(os.path.join(data, f), folder)
        for f in glob.glob(os.path.join(data, "media", "*")) + [os.path.join(a.source, "sample/media/stone.bmp")]:
            shutil.copy(f, os.path.join(folder, "media"))
        for kind in ("xvfb", "none"):
            os.mkdir(os.path.join(work, kind))
        rows = cases(a.source)

        # Every picture drawn in a window, on one virtual display for all.
        script = []
        for _, args, _ in rows:
            script.append(" ".join("'%s'" % x.replace("OUT", "xvfb") for x in [a.viewer] + args) +
                          " >/dev/null || echo failed: $?")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
        r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24 -noreset", "sh", "-c",
                            "\n".join(script)], cwd=work, env=env, capture_output=True, timeout=240)
        check(r.returncode == 0 and b"failed" not in r.stdout, "under Xvfb: %r" % (r.stdout + r.stderr)[-300:])

        # The same with no display at all.
        for name, args, pictures in rows:
            r = subprocess.run([a.viewer] + [x.replace("OUT", "none") for x in args], cwd=work, env=env,
                               capture_output=True, timeout=120)
            check(r.returncode == 0, "%s, no display: status %d %r" % (name, r.returncode, r.stderr[-200:]))
            for picture in pictures:
                paths = [os.path.join(work, kind, picture) for kind in ("xvfb", "none")]
                if not all(os.path.isfile(x) for x in paths):
                    check(False, "%s: %s drawn both ways" % (name, picture))
                    continue
                window, offscreen = (drive.Image.from_png(open(x, "rb").read()) for x in paths)
                same_size = (window.width, window.height) == (offscreen.width, offscreen.height)
                changed = drive.changed_pixels(window, offscreen) if same_size else -1
                exact = drive.changed_pixels(window, offscreen, tolerance=0) if same_size else -1
                lit = sum(drive.lit_pixels(offscreen.rgb))
                budget = int(window.width * window.height * SHARE)
                check(same_size and 0 <= changed <= budget and lit > 100,
                      "%s: %s %dx%d, %d pixels beyond the tolerance (at most %d), %d differ at all, %d lit"
                      % (name, picture, offscreen.width, offscreen.height, changed, budget, exact, lit))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
