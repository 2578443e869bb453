#!/usr/bin/env python3
"""The real viewer where no window can open: given arguments and no display
it stops at once with a hint (no SDL, so no text-mode driver takes over the
terminal); with a driver that has no OpenGL it says SDL's reason. A picture
(--output) needs no display: it is drawn off-screen. Needs no display itself.

    no_display.py --viewer BUILD/aseviewer --model MODEL.ase
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time


def run(viewer, args, env, cwd):
    start = time.monotonic()
    r = subprocess.run([viewer] + args, env=env, cwd=cwd, capture_output=True, timeout=30,
                       stdin=subprocess.DEVNULL)
    return r, time.monotonic() - start


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--viewer", required=True)
    p.add_argument("--model", required=True)
    a = p.parse_args()

    base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
    model = os.path.abspath(a.model)
    window = [model]
    picture = ["--output", "shot.png", model]
    cases = [
        # (name, arguments, extra environment, status, standard error, standard output)
        ("no display", window, {}, 2, b"aseviewer: no display: run under xvfb-run\n", b""),
        ("an empty DISPLAY", window, {"DISPLAY": ""}, 2, b"aseviewer: no display: run under xvfb-run\n", b""),
        # SDL's dummy driver has no OpenGL: the window fails, and SDL says why.
        ("a driver without OpenGL", picture, {"SDL_VIDEODRIVER": "dummy"}, 2,
         b"aseviewer: cannot open a window: ", b"Couldn't init surface\n"),
    ]
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name, args, extra, status, err, out in cases:
            env = dict(base, **extra)
            r, seconds = run(a.viewer, args, env, work)
            checks = [
                (r.returncode == status, "status %d (wanted %d)" % (r.returncode, status)),
                (r.stderr.startswith(err) and r.stderr.endswith(b"\n") and r.stderr.count(b"\n") == 1,
                 "standard error %r" % r.stderr),
                (r.stdout == out, "standard output %r" % r.stdout),
                (not os.path.exists(os.path.join(work, "shot.png")), "no picture"),
            ]
            for ok, what in checks:
                print("%s  %s: %s" % ("ok  " if ok else "FAIL", name, what))
                failed += not ok
            print("      %s: %.2f s" % (name, seconds))
        # No display and no driver chosen: the picture is drawn off-screen.
        r, seconds = run(a.viewer, picture, base, work)
        shot = os.path.join(work, "shot.png")
        for ok, what in [(r.returncode == 0, "status %d (wanted 0)" % r.returncode),
                         # (What the model lacks may be said, as in a window.)
                         (b"no display" not in r.stderr and b"Sanitizer" not in r.stderr,
                          "standard error %r" % r.stderr),
                         (b"Picture: shot.png (800x600)\n" in r.stdout, "standard output %r" % r.stdout[-200:]),
                         (os.path.isfile(shot) and os.path.getsize(shot) > 1000, "a picture")]:
            print("%s  a picture with no display: %s" % ("ok  " if ok else "FAIL", what))
            failed += not ok
        print("      a picture with no display: %.2f s" % seconds)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
