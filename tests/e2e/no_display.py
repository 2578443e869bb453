#!/usr/bin/env python3
"""The real viewer where no window can open: given arguments and no display
it stops at once with a hint (no SDL, so no text-mode driver takes over the
terminal); with a driver that has no OpenGL it says SDL's reason. Needs no
display itself.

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
    cases = [
        # (name, extra environment, status, standard error, standard output)
        ("no display", {}, 2, b"aseviewer: no display: run under xvfb-run\n", b""),
        ("an empty DISPLAY", {"DISPLAY": ""}, 2, b"aseviewer: no display: run under xvfb-run\n", b""),
        # SDL's dummy driver has no OpenGL: the window fails, and SDL says why.
        ("a driver without OpenGL", {"SDL_VIDEODRIVER": "dummy"}, 2,
         b"aseviewer: cannot open a window: ", b"Couldn't init surface\n"),
    ]
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name, extra, status, err, out in cases:
            env = dict(base, **extra)
            r, seconds = run(a.viewer, ["--output", "shot.png", os.path.abspath(a.model)], env, work)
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
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
