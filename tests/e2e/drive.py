#!/usr/bin/env python3
"""End-to-end driver for aseviewer: runs the real program in a real X window.

Each run gets a fresh temporary working directory holding statue.ase and
media/ (either may be left out), starts the viewer there with its standard
output captured, presses real keys with xdotool, grabs the window with
ImageMagick's import and checks coarse facts about the pixels (how many are
lit, their mean colour, how grey or how white they are), never exact pixels.

    drive.py --exe BUILD/aseviewer --sample SAMPLE_DIR --scenario NAME [...]
    drive.py --exe BUILD/aseviewer --sample SAMPLE_DIR --screenshots OUT_DIR

Some scenarios lay out their own working directory and run the viewer with a
command line (a model by path, --output); pictures it writes are decoded here
with zlib and struct.

Each run has a virtual display of its own (Xvfb), whatever DISPLAY says, so
runs can go side by side. Python stdlib only.
"""

import argparse
import ctypes
import functools
import itertools
import math
import operator
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

XVFB_SCREEN = "-screen 0 1024x768x24"
WIDTH, HEIGHT = 800, 600

# llvmpipe and a 20k-face model: loading and the first frame take a while.
READY_TIMEOUT = 20.0
FIRST_FRAME_TIMEOUT = 10.0
# A key's effect shows on the next frame; give slow frames this long.
KEY_TIMEOUT = 4.0
# "Quits at once": the frame in flight is finished, then the process ends. The
# sanitized build passes a longer one (--quit-deadline): its exit runs the leak
# check over the whole heap, Mesa's included, which took up to 0.9 s on two
# busy cores, and over 5 s on two cores shared with ten other jobs.
QUIT_DEADLINE = 1.5

# A pixel brighter than this on any channel is part of the model, not the black
# background.
LIT = 40
# r, g and b within this of each other: a grey pixel.
GREY_SPREAD = 24
# Every channel at least this: a white pixel.
WHITE_MIN = 235
# Black runs up to this long with lit pixels on both sides count as holes.
MAX_GAP = 8

OK_LINE = re.compile(rb"^ OK$", re.M)
FPS_LINE = re.compile(rb"^[0-9.e+]+ fps$", re.M)
TEXTURE_LINE = "Texture file: ./media/stone.bmp"


class Failure(Exception):
    pass


# ---- X tools -----------------------------------------------------------------


def x_tool(*argv, tries=4, check=True):
    """Runs an X client. The virtual display now and then drops a new
    connection, so a failed call is tried again before it counts."""
    result = None
    for attempt in range(tries):
        try:
            result = subprocess.run(argv, capture_output=True, timeout=15)
        except subprocess.TimeoutExpired as e:
            result = subprocess.CompletedProcess(argv, -1, e.stdout, b"timed out")
        if result.returncode == 0:
            return result.stdout
        time.sleep(0.1 * (attempt + 1))
    if check:
        raise Failure("%s failed (status %d): %s" % (" ".join(argv), result.returncode,
                                                     result.stderr.decode(errors="replace").strip()))
    return None


def _die_with_parent():
    # PR_SET_PDEATHSIG: the server ends with the driver, even one killed by a timeout.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)


class PrivateDisplay:
    """A virtual display of this run's own, so that runs need not take turns
    on one: Xvfb picks a free display number itself and writes it to a pipe
    (-displayfd), with no race between runs that start together. -noreset: SDL
    1.2 probes the display, then connects again, and a server that resets when
    its last client leaves drops that second connection."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp"] + XVFB_SCREEN.split(),
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            preexec_fn=_die_with_parent)
        os.close(write_end)
        number, deadline = b"", time.monotonic() + 30
        while not number.endswith(b"\n"):
            ready = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))[0]
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            self.__exit__()
            self.log.seek(0)
            raise Failure("Xvfb did not start: %s" % self.log.read()[-2000:].decode(errors="replace"))
        self.previous = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        if getattr(self, "previous", None) is not None:
            os.environ["DISPLAY"] = self.previous


# The sanitized viewer's leak check runs at exit, after Mesa has unloaded its
# driver, whose frames then have no name to be suppressed by: the sanitized
# build keeps the driver loaded in the viewer, and only there (preloaded in
# every process, it cost aseinfo four times its run). Every viewer also gets
# the frame pacer (pace.cpp).
VIEWER_PRELOAD = None


def viewer_env(**extra):
    env = dict(os.environ, **extra)
    if VIEWER_PRELOAD:
        env["LD_PRELOAD"] = VIEWER_PRELOAD
    return env


def shell_vars(output):
    return dict(line.split("=", 1) for line in output.decode().split() if "=" in line)


# ---- images ------------------------------------------------------------------


def unfilter(kind, line, prev):
    """A PNG row of 3-byte pixels undone from its filter, given the row above
    undone; None for a filter that is not PNG's. None, Up and Sub run in C;
    Average and Paeth byte by byte, each in a loop of its own."""
    if kind == 0:
        return bytes(line)
    if kind == 2:
        return bytes(map(BYTE_SUM.__getitem__, map(operator.add, line, prev)))
    out = bytearray(line)
    if kind == 1:
        for c in range(3):
            out[c::3] = bytes(map((255).__and__, itertools.accumulate(line[c::3])))
    elif kind == 3:
        for i in range(len(out)):
            out[i] = (out[i] + ((out[i - 3] if i >= 3 else 0) + prev[i]) // 2) & 255
    elif kind == 4:
        # Paeth: of left (a), up (b) and up-left (c), the nearest to a + b - c.
        for i in range(min(3, len(out))):
            out[i] = (out[i] + prev[i]) & 255
        for i in range(3, len(out)):
            a, b, c = out[i - 3], prev[i], prev[i - 3]
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - c - c)
            out[i] = (out[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    else:
        return None
    return bytes(out)


# The sum of two bytes, modulo 256.
BYTE_SUM = [v & 255 for v in range(512)]


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_ppm(data):
        # P6, then width, height, maxval, each after whitespace (no comments from import).
        fields = data.split(maxsplit=4)
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise Failure("screenshot is not an 8-bit P6 PPM")
        width, height = int(fields[1]), int(fields[2])
        rgb = fields[4][: width * height * 3]
        if len(rgb) != width * height * 3:
            raise Failure("screenshot PPM is cut short")
        return Image(width, height, rgb)

    @staticmethod
    def from_png(data):
        """An 8-bit RGB PNG, as the viewer writes it: no palette, no alpha, not interlaced."""
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise Failure("not a PNG file")
        pos, idat, header = 8, [], None
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
                raise Failure("PNG chunk %r has a bad CRC" % kind)
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat.append(body)
            pos += 12 + length
        if header is None or header[2:] != (8, 2, 0, 0, 0):
            raise Failure("PNG is not 8-bit RGB, not interlaced: %r" % (header,))
        width, height = header[0], header[1]
        raw = zlib.decompress(b"".join(idat))
        stride = width * 3
        if len(raw) != height * (stride + 1):
            raise Failure("PNG data is %d bytes, not %d" % (len(raw), height * (stride + 1)))
        rows, prev = [], bytes(stride)
        for y in range(height):
            kind = raw[y * (stride + 1)]
            line = unfilter(kind, raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)], prev)
            if line is None:
                raise Failure("PNG row %d has filter %d" % (y, kind))
            rows.append(line)
            prev = line
        return Image(width, height, b"".join(rows))

    def without_status(self):
        """The picture with the status band along the bottom blacked out."""
        band = min(STATUS_BAND, self.height) * self.width * 3
        return Image(self.width, self.height, self.rgb[:len(self.rgb) - band] + bytes(band))

    def crop(self, x0, y0, x1, y1):
        rows = [self.rgb[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def png_data(self):
        raw = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3] for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))

    def save_png(self, path):
        with open(path, "wb") as f:
            f.write(self.png_data())


class Facts:
    """Coarse facts about the lit pixels of an image."""

    def __init__(self, image):
        data, width = image.rgb, image.width
        lit = grey = white = gaps = 0
        sr = sg = sb = sl = sll = 0
        # Pixel by pixel only where pixels are lit: each row's lit runs are
        # found in C (a byte per pixel, 1 where lit), the black between them
        # skipped; a screenshot is mostly black.
        for y in range(image.height):
            row = data[y * width * 3:(y + 1) * width * 3]
            if max(row, default=0) <= LIT:
                continue
            pixels = lit_pixels(row)
            last_end = -1
            for run in re.finditer(b"\x01+", pixels):
                x0, x1 = run.span()
                # Short black runs between lit pixels: the holes of a wireframe.
                if last_end >= 0 and x0 - last_end <= MAX_GAP:
                    gaps += x0 - last_end
                last_end = x1
                lit += x1 - x0
                seg = row[3 * x0:3 * x1]
                for r, g, b in zip(seg[0::3], seg[1::3], seg[2::3]):
                    hi = max(r, g, b)
                    lo = min(r, g, b)
                    if hi - lo <= GREY_SPREAD:
                        grey += 1
                    if lo >= WHITE_MIN:
                        white += 1
                    lum = (299 * r + 587 * g + 114 * b) // 1000
                    sl += lum
                    sll += lum * lum
                sr += sum(seg[0::3])
                sg += sum(seg[1::3])
                sb += sum(seg[2::3])
        self.total = image.width * image.height
        self.lit = lit
        n = max(lit, 1)
        self.mean = (sr / n, sg / n, sb / n)
        # The marble is a warm white; lit untextured grey has none of it.
        self.tint = (sr - sb) / n
        self.grey = grey / n
        self.white = white / n
        self.lum_sd = max(sll / n - (sl / n) ** 2, 0.0) ** 0.5
        self.holes = gaps / max(lit + gaps, 1)

    def __str__(self):
        return ("lit %d (%.1f%%), mean (%.0f, %.0f, %.0f), tint %.1f, grey %.0f%%, white %.0f%%, "
                "luminance sd %.1f, holes %.1f%%" % (
                    self.lit, 100.0 * self.lit / self.total, *self.mean, self.tint, 100 * self.grey,
                    100 * self.white, self.lum_sd, 100 * self.holes))


@functools.lru_cache(maxsize=None)
def above_table(floor):
    """For bytes.translate: 1 for the values above floor, 0 for the rest."""
    return bytes(int(v > floor) for v in range(256))


def lit_pixels(rgb, floor=LIT):
    """A byte per pixel of RGB bytes: 1 where any channel is above floor. The
    bytes as one integer, a 16-bit lane a byte, each pixel's three ORed."""
    wide = bytearray(2 * len(rgb))
    wide[0::2] = rgb.translate(above_table(floor))
    n = int.from_bytes(wide, "little")
    pixels = len(rgb) // 3
    return (n | (n >> 16) | (n >> 32)).to_bytes(2 * len(rgb) + 8, "little")[0:6 * pixels:6]


def common_prefix(x, y):
    """How many leading bytes x and y share, found by halves (compared in C)."""
    lo, hi = 0, min(len(x), len(y))
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if x[lo:mid] == y[lo:mid]:
            lo = mid
        else:
            hi = mid - 1
    return lo


def changed_pixels(a, b, tolerance=32):
    """Pixels whose colour moved by more than tolerance on some channel.
    Pixel by pixel only between the first and the last byte that differ in
    each row."""
    changed = 0
    stride = a.width * 3
    n = min(len(a.rgb), len(b.rgb))
    for start in range(0, n, stride):
        x, y = a.rgb[start:min(start + stride, n)], b.rgb[start:min(start + stride, n)]
        if x == y:
            continue
        first = common_prefix(x, y) // 3 * 3
        last = len(x) - common_prefix(x[::-1], y[::-1])
        for i in range(first, min(last, len(x) - 2), 3):
            if (abs(x[i] - y[i]) > tolerance or abs(x[i + 1] - y[i + 1]) > tolerance
                    or abs(x[i + 2] - y[i + 2]) > tolerance):
                changed += 1
    return changed


def model_region(image):
    # The model turns in the middle half of the window; the sides stay black.
    return image.crop(image.width // 4, 0, image.width * 3 // 4, image.height)


# ---- the program under test --------------------------------------------------


# Options that take a value, for telling a model apart from an option's value.
VALUE_OPTIONS = {"--mode", "--size", "--output", "--angle", "--object", "--elevation", "--textures", "--frame",
                 "--frames", "--camera"}
# The status line along the bottom of a named model's window: a 13-point line
# and its margins, with room to spare.
STATUS_BAND = 28


def names_a_model(args):
    """Whether a command line names a model (the window then has a status line)."""
    args = list(args)
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--":
            return i + 1 < len(args)
        if a.startswith("-") and len(a) > 1:
            i += 2 if a in VALUE_OPTIONS else 1
            continue
        return True
    return False


class Viewer:
    """One aseviewer process in its own temporary working directory."""

    def __init__(self, exe, sample, model=None, texture=True, close_window=None, args=()):
        self.exe = os.path.abspath(exe)
        self.args = list(args)
        # Line-buffer the report through stdbuf; off to see the program's own flushing.
        self.stdbuf = True
        self.model = model
        self.close_window = close_window
        self.proc = None
        self.window = None
        # The latest screenshot of each label, in the order first taken.
        self.shots = {}
        self.workdir = tempfile.mkdtemp(prefix="aseviewer-e2e-")
        if model is not None:
            shutil.copy(model, os.path.join(self.workdir, "statue.ase"))
        if texture:
            shutil.copytree(os.path.join(sample, "media"), os.path.join(self.workdir, "media"))
        self.out_path = os.path.join(self.workdir, "stdout.txt")
        self.err_path = os.path.join(self.workdir, "stderr.txt")
        # A class name of our own, so the search cannot find another window.
        self.wm_class = "aseviewer-e2e-%d" % os.getpid()

    # -- life cycle

    def start(self):
        for attempt in range(3):
            self._spawn()
            try:
                self._wait_ready()
                return
            except Failure:
                # SDL gives up on a display that dropped its connection:
                # that is the display's fault, not the program's.
                if attempt < 2 and self.stdout().startswith(b"Couldn't INIT VIDEO"):
                    print("note: the display refused the viewer's connection; starting it again")
                    self.proc.wait()
                    time.sleep(0.5)
                    continue
                raise

    def _spawn(self):
        env = viewer_env(SDL_VIDEO_X11_WMCLASS=self.wm_class)
        # Line-buffered, so the report can be read while the program runs.
        argv = [self.exe] + self.args
        if self.stdbuf and shutil.which("stdbuf"):
            argv = ["stdbuf", "-oL"] + argv
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen(argv, cwd=self.workdir, stdout=out, stderr=err,
                                         stdin=subprocess.DEVNULL, env=env)

    def _wait_ready(self):
        # Loading is over once the line after "Texture file:" is out, or, for
        # a model named on the command line, once its scene is reported (its
        # textures are then loaded before the first frame, which is waited for).
        ready = re.compile(rb"^Texture file:.*\n.*\n|^Scene: .*\n", re.M)
        deadline = time.monotonic() + READY_TIMEOUT
        while not ready.search(self.stdout()):
            if self.proc.poll() is not None:
                raise Failure("the viewer ended during start-up with status %d" % self.proc.returncode)
            if time.monotonic() > deadline:
                raise Failure("no texture report after %.0f s" % READY_TIMEOUT)
            time.sleep(0.05)
        while self.window is None:
            found = x_tool("xdotool", "search", "--onlyvisible", "--classname", self.wm_class, check=False)
            if found and found.split():
                self.window = found.split()[0].decode()
            elif time.monotonic() > deadline:
                raise Failure("no visible window of class %s" % self.wm_class)
            else:
                time.sleep(0.1)
        self._point_into_window()

    def _point_into_window(self):
        # No window manager: the keyboard goes to the window under the pointer,
        # put in its middle (a window of another --size too).
        for _ in range(5):
            geo = shell_vars(x_tool("xdotool", "getwindowgeometry", "--shell", self.window))
            x_tool("xdotool", "mousemove", "--window", self.window, str(int(geo["WIDTH"]) // 2),
                   str(int(geo["HEIGHT"]) // 2))
            where = shell_vars(x_tool("xdotool", "getmouselocation", "--shell"))
            x, y = int(where["X"]) - int(geo["X"]), int(where["Y"]) - int(geo["Y"])
            if 0 <= x < int(geo["WIDTH"]) and 0 <= y < int(geo["HEIGHT"]):
                return
            time.sleep(0.1)
        raise Failure("could not move the pointer into the window")

    def run_to_end(self, timeout=READY_TIMEOUT):
        """Runs the viewer to its end (as with --output); its exit status."""
        for attempt in range(3):
            self._spawn()
            try:
                status = self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                raise Failure("the viewer did not end within %.0f s" % timeout)
            if attempt < 2 and status == 2 and self.stdout().startswith(b"Couldn't INIT VIDEO"):
                print("note: the display refused the viewer's connection; starting it again")
                time.sleep(0.5)
                continue
            return status

    def picture(self, name, label):
        """The PNG the viewer wrote in its working directory, decoded."""
        path = os.path.join(self.workdir, name)
        if not os.path.exists(path):
            raise Failure("no picture %s was written" % name)
        with open(path, "rb") as f:
            image = Image.from_png(f.read())
        self.shots[label] = image
        return image

    def drag(self, dx, dy):
        """Left-button drag from the window's centre by (dx, dy) pixels, in steps."""
        x_tool("xdotool", "mousemove", "--window", self.window, str(WIDTH // 2), str(HEIGHT // 2))
        x_tool("xdotool", "mousedown", "1")
        for i in range(1, 5):
            x_tool("xdotool", "mousemove", "--window", self.window, str(WIDTH // 2 + dx * i // 4),
                   str(HEIGHT // 2 + dy * i // 4))
            time.sleep(0.05)
        x_tool("xdotool", "mouseup", "1")

    def wheel(self, button, notches):
        """Wheel notches: button 4 turns it up (nearer), 5 down (farther)."""
        x_tool("xdotool", "click", "--repeat", str(notches), "--delay", "30", str(button))

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def stop(self):
        """Ends a process that is still running, without checking anything."""
        if self.running():
            x_tool("xdotool", "key", "Escape", check=False)
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def cleanup(self):
        shutil.rmtree(self.workdir, ignore_errors=True)

    # -- input and output

    def stdout(self):
        with open(self.out_path, "rb") as f:
            return f.read()

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read()

    def key(self, name):
        x_tool("xdotool", "key", name)

    def wait_exit(self, deadline):
        """Status of the process if it ends within deadline seconds, else None."""
        start = time.monotonic()
        try:
            status = self.proc.wait(deadline)
        except subprocess.TimeoutExpired:
            return None, deadline
        return status, time.monotonic() - start

    def screenshot(self, label):
        ppm = x_tool("import", "-window", self.window, "-depth", "8", "ppm:-")
        image = Image.from_ppm(ppm)
        # The status line changes with the frame rate: the pictures compared
        # are of the model. Tests of the status line read it from the full shot.
        self.full_shot = image
        if names_a_model(self.args):
            image = image.without_status()
        self.shots.pop(label, None)
        self.shots[label] = image
        return image

    def facts(self, label):
        return Facts(model_region(self.screenshot(label)))

    def facts_until(self, label, ok, timeout=KEY_TIMEOUT):
        """Screenshots until ok(facts) holds or time is up; the last one counts."""
        deadline = time.monotonic() + timeout
        while True:
            facts = self.facts(label)
            if ok(facts) or time.monotonic() > deadline:
                return facts
            time.sleep(0.2)

    def first_frame(self):
        return self.facts_until("first-frame", lambda f: f.lit > 0, FIRST_FRAME_TIMEOUT)


# ---- checks ------------------------------------------------------------------


class Checks:
    def __init__(self):
        self.failed = []

    def expect(self, ok, what):
        print("%s  %s" % ("ok  " if ok else "FAIL", what))
        if not ok:
            self.failed.append(what)


def changed_until(v, before, label, enough, timeout=KEY_TIMEOUT):
    """Screenshots until more than `enough` pixels differ from `before` or time
    is up: the count of the last, and when it was taken. The model turns a
    step a frame, and frames come slowly on busy cores."""
    start = time.monotonic()
    while True:
        moved = changed_pixels(before, v.screenshot(label))
        if moved > enough or time.monotonic() - start > timeout:
            return moved, time.monotonic() - start
        time.sleep(0.2)


def expect_quit(viewer, checks, how):
    status, took = viewer.wait_exit(QUIT_DEADLINE)
    checks.expect(status == 0, "%s: the process ends with status 0 within %.1f s (status %s after %.2f s)"
                  % (how, QUIT_DEADLINE, status, took))


# ---- scenarios ---------------------------------------------------------------
# Each takes a started viewer and the checks; the viewer is stopped afterwards.
# Thresholds are set on the sample (a marble statue about 30 000 pixels large)
# with wide margins; the measured figures are printed beside each check.

MODEL_PIXELS = 15000


def declared_counts(model_path):
    with open(model_path, "rb") as f:
        text = f.read()
    return (int(re.search(rb"\*MESH_NUMVERTEX\s+(\d+)", text).group(1)),
            int(re.search(rb"\*MESH_NUMFACES\s+(\d+)", text).group(1)))


def scenario_report(v, c):
    vertices, faces = declared_counts(v.model)
    time.sleep(1.5)
    out = v.stdout()
    for line in ("Filename: ./statue.ase", "*** Init mesh from ASE file ./statue.ase",
                 "\tNombre de Vertices: %d" % vertices, "\tNombre de Faces: %d" % faces,
                 "\tAdded %d Vertices" % vertices, "\tAdded %d Nb Faces" % faces,
                 "** Calcul des normales", "Nb Faces: %d" % faces, "Added %d normals faces" % faces,
                 "Added %d normals vertices" % vertices, "** Textures loading", "Nb Materials: 1",
                 "HasTexture ? YES"):
        c.expect(("\n" + line + "\n").encode() in b"\n" + out, "report has the line %r" % line)
    c.expect(("\n" + TEXTURE_LINE + "\n OK\n").encode() in out, "report has ' OK' right after %r" % TEXTURE_LINE)
    # The fps line comes after a second of frames: later when they are slow.
    deadline = time.monotonic() + KEY_TIMEOUT
    while not FPS_LINE.search(out) and time.monotonic() < deadline:
        time.sleep(0.2)
        out = v.stdout()
    fps = FPS_LINE.findall(out)
    c.expect(len(fps) >= 1, "an fps line within %.1f s after loading (%s)" % (1.5 + KEY_TIMEOUT, b", ".join(fps).decode()))
    v.key("Escape")
    expect_quit(v, c, "Escape")


def scenario_textured(v, c):
    v.first_frame()
    time.sleep(0.5)
    f = v.facts("textured")
    print("textured: %s" % f)
    c.expect(f.lit > MODEL_PIXELS, "textured: the model is drawn (> %d lit pixels in the centre)" % MODEL_PIXELS)
    c.expect(f.lum_sd > 12, "textured: many shades, not one (luminance sd > 12)")
    c.expect(f.tint > 5, "textured: the marble's warm tone shows (mean red - mean blue > 5)")
    c.expect(f.holes < 0.03, "textured: filled, no holes (< 3%)")


def scenario_wireframe(v, c):
    v.first_frame()
    filled = v.facts("textured")
    v.key("r")
    wire = v.facts_until("wireframe", lambda f: f.holes > 0.10)
    print("textured: %s\nwireframe: %s" % (filled, wire))
    # The sample is dense enough for its lines to cover about as many pixels
    # as its faces do: what tells lines from faces is the black between them.
    c.expect(filled.holes < 0.03, "textured, before R: filled (< 3% holes)")
    c.expect(wire.holes > 0.10, "wireframe: black gaps between the lines (> 10% holes)")
    c.expect(wire.lit > 300, "wireframe: lines are drawn (> 300 lit pixels)")
    c.expect(wire.grey > 0.95 and abs(wire.tint) < 2, "wireframe: untextured, grey or white lines")


def scenario_wireframe_sparse(v, c):
    """On a low-poly model, where edges are far apart: thin lines, few pixels."""
    v.first_frame()
    v.key("r")
    wire = v.facts_until("wireframe", lambda f: f.lit > 100 and f.holes > 0.10)
    v.key("r")
    plain = v.facts_until("plain-lit", lambda f: f.lit > 4 * wire.lit and f.holes < 0.03)
    print("wireframe: %s\nplain, lit: %s" % (wire, plain))
    c.expect(plain.holes < 0.03 and plain.lit > 2000, "plain, lit: a filled silhouette")
    c.expect(100 < wire.lit < 0.6 * plain.lit,
             "wireframe: far fewer lit pixels than the filled mode (< 60% of it)")
    c.expect(wire.grey > 0.95 and abs(wire.tint) < 2, "wireframe: untextured, grey or white lines")


def scenario_plain(v, c):
    v.first_frame()
    v.key("r")
    v.key("r")
    f = v.facts_until("plain-lit", lambda f: f.lit > MODEL_PIXELS and f.holes < 0.03 and abs(f.tint) < 2)
    print("plain, lit: %s" % f)
    c.expect(f.lit > MODEL_PIXELS and f.holes < 0.03,
             "plain, lit: a filled silhouette (> %d lit pixels, < 3%% holes)" % MODEL_PIXELS)
    c.expect(f.grey > 0.95 and abs(f.tint) < 2, "plain, lit: untextured grey (> 95%% within %d, tint < 2)"
             % GREY_SPREAD)
    c.expect(f.lum_sd > 12, "plain, lit: shaded by the light (luminance sd > 12)")
    c.expect(f.white < 0.3, "plain, lit: not flat white (< 30% white)")


def scenario_unlit(v, c):
    v.first_frame()
    v.key("r")
    v.key("r")
    v.key("l")
    f = v.facts_until("plain-unlit", lambda f: f.lit > MODEL_PIXELS and f.white > 0.95)
    print("plain, unlit: %s" % f)
    c.expect(f.lit > MODEL_PIXELS and f.holes < 0.03,
             "plain, unlit: a filled silhouette (> %d lit pixels, < 3%% holes)" % MODEL_PIXELS)
    c.expect(f.white > 0.95, "plain, unlit: white (> 95%% with every channel >= %d)" % WHITE_MIN)
    c.expect(f.lum_sd < 6, "plain, unlit: flat (luminance sd < 6)")


def scenario_escape(v, c):
    v.first_frame()
    v.key("Escape")
    expect_quit(v, c, "Escape")


def scenario_close(v, c):
    v.first_frame()
    if not v.close_window:
        raise Failure("the close scenario needs --close-window")
    subprocess.run([v.close_window, v.window], check=True, timeout=10)
    expect_quit(v, c, "close request")


def scenario_no_texture(v, c):
    out = v.stdout()
    c.expect(b"\nCouldn't load texture ./media/stone.bmp" in out, "report says the texture could not be loaded")
    c.expect(not OK_LINE.search(out), "report has no ' OK' line")
    first = v.first_frame()
    a = v.shots["first-frame"]
    time.sleep(0.5)
    moved, took = changed_until(v, a, "later", 200)
    print("first frame: %s\n%d pixels changed in %.1f s" % (first, moved, 0.5 + took))
    c.expect(first.lit > MODEL_PIXELS and abs(first.tint) < 2,
             "the model is drawn, untextured (> %d lit pixels, tint < 2)" % MODEL_PIXELS)
    c.expect(moved > 200, "the model turns (> 200 pixels change)")
    v.key("Escape")
    expect_quit(v, c, "Escape")


def scenario_no_model(v, c):
    time.sleep(0.5)
    out = v.stdout()
    for line in (b"*** Init mesh from ASE file ./statue.ase",
                 b"!!! Erreur \xe0 l'ouverture du fichier ./statue.ase",
                 b"!!! flux non repositionnable!"):
        c.expect(b"\n" + line + b"\n" in out, "report has the line %r" % line.decode("latin-1"))
    c.expect(v.running(), "the viewer runs on without a model")
    v.key("Escape")
    expect_quit(v, c, "Escape")


# ---- scenarios with a command line ------------------------------------------------
# Each lays out its own working directory and may run several viewers; they
# take the parsed arguments, the checks and a list to put every viewer in
# (stopped, kept as evidence on failure and cleaned up by run_scenario).

def new_viewer(a, viewers, model=True, texture=True, args=()):
    model_path = (a.model or os.path.join(a.sample, "statue.ase")) if model else None
    v = Viewer(a.exe, a.sample, model=model_path, texture=texture, close_window=a.close_window, args=args)
    viewers.append(v)
    return v


def scenario_model_path(a, c, viewers):
    """A model given by path, far from the working directory, its texture beside it."""
    v = new_viewer(a, viewers, model=False, texture=False, args=["models/thing/m.ase"])
    os.makedirs(os.path.join(v.workdir, "models", "thing"))
    shutil.copy(a.model or os.path.join(a.sample, "statue.ase"), os.path.join(v.workdir, "models/thing/m.ase"))
    shutil.copy(os.path.join(a.sample, "media", "stone.bmp"), os.path.join(v.workdir, "models/thing/stone.bmp"))
    v.start()
    out = v.stdout()
    c.expect(out.startswith(b"Filename: models/thing/m.ase\n"), "report: Filename: is the path given")
    c.expect(b"\nTexture file: models/thing/stone.bmp\n OK\n" in out,
             "report: the texture is the one beside the model, and it loads")
    f = v.first_frame()
    time.sleep(0.5)
    f = v.facts("textured")
    print("textured: %s" % f)
    c.expect(f.lit > MODEL_PIXELS and f.tint > 5 and f.holes < 0.03,
             "the model is drawn, filled and textured (> %d lit pixels, tint > 5)" % MODEL_PIXELS)
    v.key("Escape")
    expect_quit(v, c, "Escape")


def silhouette(image, floor=8):
    """Pixels brighter than near-black on some channel."""
    return lit_pixels(image.rgb, floor).count(1)


def scenario_framed(a, c, viewers):
    """A centimetre-scale model given by path is framed by default."""
    v = new_viewer(a, viewers, model=False, args=[os.path.abspath(a.model)])
    v.start()
    v.first_frame()
    time.sleep(0.3)
    image = v.screenshot("framed")
    whole = Facts(image)
    # The sphere's edge gets only the ambient light: count every pixel not black.
    share = silhouette(image) / whole.total
    print("framed: %s; silhouette %.1f%% of the window" % (whole, 100 * share))
    # The bounding sphere spans about two thirds of the window's height: a
    # round model then covers about a quarter of the window.
    c.expect(0.15 < share < 0.6, "framed: the model fills a fair share of the window (15%% to 60%%, %.1f%%)"
             % (100 * share))
    c.expect(whole.holes < 0.03, "framed: a filled silhouette")
    v.key("f")
    off = v.facts_until("unframed", lambda f: f.lit > 0.9 * f.total or f.lit < 0.05 * f.total)
    print("F, unframed: %s" % off)
    c.expect(abs(off.lit - whole.lit) > 0.1 * whole.total, "F: without framing the picture changes altogether")
    v.key("Escape")
    expect_quit(v, c, "Escape")


def run_output(a, viewers, args, name):
    v = new_viewer(a, viewers, args=args + ["--output", name])
    return v, v.run_to_end()


def scenario_output(a, c, viewers):
    """--output in each render mode: one frame of the sample, decoded and looked at."""
    pictures = {}
    for mode in ("textured", "wireframe", "plain"):
        v, status = run_output(a, viewers, ["statue.ase", "--mode", mode], "shot.png")
        c.expect(status == 0, "%s: exit status 0 (%s)" % (mode, status))
        c.expect(("\nPicture: shot.png (%dx%d)\n" % (WIDTH, HEIGHT)).encode() in v.stdout(),
                 "%s: the report names the picture" % mode)
        image = v.picture("shot.png", mode)
        c.expect((image.width, image.height) == (WIDTH, HEIGHT), "%s: %dx%d pixels" % (mode, WIDTH, HEIGHT))
        pictures[mode] = Facts(model_region(image))
        print("%s: %s" % (mode, pictures[mode]))
    t, w, p = pictures["textured"], pictures["wireframe"], pictures["plain"]
    c.expect(t.lit > MODEL_PIXELS and t.tint > 5 and t.holes < 0.03, "textured: filled, warm marble")
    c.expect(w.holes > 0.10 and w.grey > 0.95 and w.lit > 300, "wireframe: grey lines with black between")
    c.expect(p.lit > MODEL_PIXELS and p.holes < 0.03 and abs(p.tint) < 2 and p.lum_sd > 12,
             "plain: a filled, shaded, untextured silhouette")
    # Rows upside down would put the pedestal (the widest part) at the top.
    image = viewers[0].shots["textured"]
    top = Facts(model_region(image.crop(0, 0, WIDTH, HEIGHT // 2)))
    bottom = Facts(model_region(image.crop(0, HEIGHT // 2, WIDTH, HEIGHT)))
    c.expect(bottom.lit > top.lit, "textured: the pedestal is at the bottom (rows not upside down)")


def silhouette_moved(a, b):
    """Pixels that are background (black) in one picture and model in the other."""
    n = min(len(a.rgb), len(b.rgb)) // 3 * 3
    x, y = lit_pixels(a.rgb[:n], 0), lit_pixels(b.rgb[:n], 0)
    return (int.from_bytes(x, "little") ^ int.from_bytes(y, "little")).bit_count()


def scenario_no_fit(a, c, viewers):
    """--no-fit with a model by path draws the model where and as large as the
    default run draws it; lit from the camera and textured as the modelling
    tool maps it, it is not the same picture."""
    v, s1 = run_output(a, viewers, [], "default.png")
    default = v.picture("default.png", "default")
    v, s2 = run_output(a, viewers, ["--no-fit", "statue.ase"], "no-fit.png")
    nofit = v.picture("no-fit.png", "no-fit")
    v, s3 = run_output(a, viewers, ["statue.ase"], "framed.png")
    framed = v.picture("framed.png", "framed")
    c.expect((s1, s2, s3) == (0, 0, 0), "three pictures written (status %s, %s, %s)" % (s1, s2, s3))
    same, moved = silhouette_moved(default, nofit), silhouette_moved(default, framed)
    print("--no-fit against no arguments: %d pixels of the silhouette differ; framed: %d" % (same, moved))
    c.expect(same < 100, "--no-fit: the silhouette of the run without arguments (< 100 pixels differ)")
    c.expect(moved > 1000, "framed: a different silhouette (> 1000 pixels differ)")


def scenario_angle(a, c, viewers):
    """--angle turns the model before the picture is taken."""
    v, s1 = run_output(a, viewers, ["statue.ase"], "a0.png")
    front = Facts(model_region(v.picture("a0.png", "angle-0")))
    v, s2 = run_output(a, viewers, ["statue.ase", "--angle", "90"], "a90.png")
    side = v.picture("a90.png", "angle-90")
    moved = changed_pixels(viewers[0].shots["angle-0"], side)
    print("angle 0: %s\n%d pixels differ at 90 degrees" % (front, moved))
    c.expect((s1, s2) == (0, 0), "two pictures written")
    c.expect(moved > 2000, "--angle 90 shows the model from the side (> 2000 pixels differ)")


def scenario_drag(a, c, viewers):
    """Space stops the turn; a left-button drag turns the model by hand."""
    v = new_viewer(a, viewers, args=["statue.ase", "--no-fit"])
    v.start()
    v.first_frame()
    v.key("space")
    time.sleep(0.5)
    # Two screenshots 0.7 s apart, until they agree: the frame in flight when
    # the key came may still land on a busy machine.
    deadline = time.monotonic() + KEY_TIMEOUT
    still_a = v.screenshot("paused")
    while True:
        time.sleep(0.7)
        still_b = v.screenshot("paused-later")
        idle = changed_pixels(still_a, still_b)
        if idle < 50 or time.monotonic() > deadline:
            break
        still_a = still_b
    v.drag(160, 0)
    time.sleep(0.5)
    side, _ = changed_until(v, still_b, "dragged-sideways", 2000)
    turned = v.shots["dragged-sideways"]
    v.drag(0, 120)
    time.sleep(0.5)
    down, _ = changed_until(v, turned, "dragged-down", 2000)
    tilted = v.shots["dragged-down"]
    print("paused: %d pixels changed in 0.7 s; drag sideways: %d; drag down: %d" % (idle, side, down))
    c.expect(idle < 50, "Space: the turn stops (< 50 pixels change in 0.7 s)")
    c.expect(side > 2000, "drag sideways: the model turns (> 2000 pixels change)")
    c.expect(down > 2000, "drag down: the model tilts (> 2000 pixels change)")
    v.key("space")
    time.sleep(0.5)
    again, _ = changed_until(v, tilted, "resumed", 200)
    c.expect(again > 200, "Space again: the turn resumes (%d pixels changed)" % again)
    v.key("Escape")
    expect_quit(v, c, "Escape")


def scenario_wheel(a, c, viewers):
    """The wheel moves the camera: farther, the model shrinks; nearer, it grows."""
    v = new_viewer(a, viewers, args=["statue.ase"])
    v.start()
    v.first_frame()
    v.key("space")
    time.sleep(0.3)
    # Silhouettes, not lit pixels: near the camera the model passes the light
    # and its front goes dark.
    start = silhouette(v.screenshot("start"))

    def size_until(label, ok):
        deadline = time.monotonic() + KEY_TIMEOUT
        while True:
            n = silhouette(v.screenshot(label))
            if ok(n) or time.monotonic() > deadline:
                return n
            time.sleep(0.2)

    v.wheel(5, 5)
    far = size_until("farther", lambda n: n < 0.7 * start)
    v.wheel(4, 10)
    near = size_until("nearer", lambda n: n > 1.3 * start)
    print("silhouette: %d pixels at the start, %d farther, %d nearer" % (start, far, near))
    c.expect(far < 0.7 * start, "five notches down: the model looks smaller (< 70% of its pixels)")
    c.expect(near > 1.3 * start, "ten notches up: the model looks bigger (> 130% of its pixels)")
    v.key("Escape")
    expect_quit(v, c, "Escape")


def scenario_bad_path(a, c, viewers):
    """A model that cannot be opened: one line on standard error, status 2, no window."""
    v = new_viewer(a, viewers, model=False, args=["missing.ase"])
    status = v.run_to_end()
    c.expect(status == 2, "exit status 2 (%s)" % status)
    c.expect(v.stderr() == b"aseviewer: cannot open missing.ase: No such file or directory\n",
             "standard error says which file and why (%r)" % v.stderr())
    c.expect(v.stdout() == b"", "nothing on standard output: no window was opened")


def scenario_unwritable(a, c, viewers):
    """--output into a folder that does not exist: status 3 and why."""
    v = new_viewer(a, viewers, args=["statue.ase", "--output", "no/such/folder/shot.png"])
    status = v.run_to_end()
    c.expect(status == 3, "exit status 3 (%s)" % status)
    c.expect(v.stderr() == b"aseviewer: cannot write no/such/folder/shot.png: No such file or directory\n",
             "standard error says which file and why (%r)" % v.stderr())
    c.expect(b"Picture:" not in v.stdout(), "the report claims no picture")


def scenario_report_as_written(a, c, viewers):
    """Without stdbuf, its output a file: each report line and each frame-rate
    line reaches the file as it is written, not when the program ends."""
    v = new_viewer(a, viewers)
    v.stdbuf = False
    v.start()  # waits for the texture report in the file: it must be there already
    c.expect(v.proc.poll() is None and TEXTURE_LINE.encode() in v.stdout(),
             "the report is in the file while the viewer runs")
    deadline = time.monotonic() + 1.5 + KEY_TIMEOUT
    while not FPS_LINE.search(v.stdout()) and time.monotonic() < deadline:
        time.sleep(0.2)
    c.expect(v.proc.poll() is None and FPS_LINE.search(v.stdout()) is not None,
             "an fps line is in the file while the viewer runs")
    v.key("Escape")
    expect_quit(v, c, "Escape")


COMMAND_LINE_SCENARIOS = {
    "report-as-written": scenario_report_as_written,
    "model-path": scenario_model_path,
    "framed": scenario_framed,
    "output": scenario_output,
    "no-fit": scenario_no_fit,
    "angle": scenario_angle,
    "drag": scenario_drag,
    "wheel": scenario_wheel,
    "bad-path": scenario_bad_path,
    "unwritable": scenario_unwritable,
}


# ---- whole scenes: a model given by path is drawn with every object ------------


def scene_run(a, viewers, fixture, args, name, files=(), at=None):
    """--output of the fixture (a file beside a.model) copied into a fresh folder
    as `at` (default: its own name) with `files` ((name, bytes) pairs) beside
    it; a fixture that `files` holds is not copied."""
    at = at or fixture
    v = new_viewer(a, viewers, model=False, texture=False, args=[at] + list(args) + ["--output", name])
    if not any(path == at for path, _ in files):
        os.makedirs(os.path.dirname(os.path.join(v.workdir, at)), exist_ok=True)
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(a.model)), fixture), os.path.join(v.workdir, at))
    for path, data in files:
        os.makedirs(os.path.dirname(os.path.join(v.workdir, path)) or v.workdir, exist_ok=True)
        with open(os.path.join(v.workdir, path), "wb") as f:
            f.write(data)
    status = v.run_to_end()
    return v, status, v.picture(name, os.path.splitext(name)[0])


def hue_counts(image):
    """Lit pixels by their dominant hue: red, green, blue, yellow (red and green), other."""
    counts = dict.fromkeys(("red", "green", "blue", "yellow", "other"), 0)
    d = image.rgb
    for i in range(0, len(d), 3):
        r, g, b = d[i], d[i + 1], d[i + 2]
        if max(r, g, b) <= LIT:
            continue
        if r > g + 50 and r > b + 50:
            counts["red"] += 1
        elif g > r + 50 and g > b + 50:
            counts["green"] += 1
        elif b > r + 50 and b > g + 50:
            counts["blue"] += 1
        elif r > b + 50 and g > b + 50 and abs(r - g) < 50:
            counts["yellow"] += 1
        else:
            counts["other"] += 1
    return counts


def scenario_scene_colours(a, c, viewers):
    """Three objects in three colours (two materials, one wireframe colour): all three show;
    --object 2 shows the second alone."""
    fixture = os.path.basename(a.model)
    v, status, whole = scene_run(a, viewers, fixture, ["--angle", "30"], "scene.png")
    c.expect(status == 0, "whole scene: picture written (status %s)" % status)
    c.expect(b"\nScene: 3 of 3 objects, 36 faces, 3 materials and colours\n" in v.stdout(),
             "report: the scene's objects and faces")
    hues = hue_counts(whole)
    print("whole scene: %s" % hues)
    for hue in ("red", "green", "blue"):
        c.expect(hues[hue] > 2000, "whole scene: the %s cube shows (%d pixels > 2000)" % (hue, hues[hue]))
    v, status, alone = scene_run(a, viewers, fixture, ["--object", "2", "--angle", "30"], "object2.png")
    hues = hue_counts(alone)
    print("--object 2: %s" % hues)
    c.expect(status == 0 and hues["green"] > 2000 and hues["red"] == 0 and hues["blue"] == 0,
             "--object 2: the green cube alone")
    v = new_viewer(a, viewers, model=False, texture=False, args=[fixture, "--object", "4"])
    shutil.copy(a.model, v.workdir)
    status = v.run_to_end()
    c.expect(status == 2 and v.stderr().startswith(b"aseviewer: --object 4: " + fixture.encode() + b" holds 3 objects\n"),
             "--object 4 of 3: usage error, status 2 (%s, %r)" % (status, v.stderr()[:80]))


def quadrants_bmp(size=64):
    """A 24-bit BMP in four colours: red and green along its bottom row, blue
    and yellow along its top."""
    colours = {(0, 0): (220, 40, 40), (1, 0): (40, 200, 40), (0, 1): (40, 40, 220), (1, 1): (230, 220, 40)}
    rows = []
    for y in range(size):  # BMP rows go bottom up
        row = b"".join(bytes(reversed(colours[(2 * x // size, 2 * y // size)])) for x in range(size))
        rows.append(row + b"\0" * (-len(row) % 4))
    data = b"".join(rows)
    return (struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0) + data)


def scenario_scene_renumbered(a, c, viewers):
    """A square whose texture vertices are renumbered and split through its texture faces
    looks the very same as the square numbered plainly, textured in four colours."""
    texture = [("media/quadrants.bmp", quadrants_bmp())]
    pictures = {}
    for fixture in ("textured-quad.ase", os.path.basename(a.model)):
        v, status, image = scene_run(a, viewers, fixture, [], "shot.png", texture)
        c.expect(status == 0, "%s: picture written (status %s)" % (fixture, status))
        c.expect(b"Couldn't" not in v.stdout(), "%s: its texture loads" % fixture)
        hues = hue_counts(image)
        print("%s: %s" % (fixture, hues))
        c.expect(all(hues[h] > 5000 for h in ("red", "green", "blue", "yellow")),
                 "%s: all four colours of the texture show (> 5000 pixels each)" % fixture)
        pictures[fixture] = image
    plain, renumbered = pictures.values()
    moved = changed_pixels(plain, renumbered)
    print("%d pixels differ" % moved)
    c.expect(moved < 200, "renumbered through the texture faces: the same picture (%d pixels differ, < 200)" % moved)


def block_spreads(image, size=8):
    """Luminance standard deviation of every size x size block that lies wholly
    on the model, sorted."""
    d, w = image.rgb, image.width
    spreads = []
    for by in range(0, image.height - size + 1, size):
        for bx in range(0, w - size + 1, size):
            lums = []
            for y in range(by, by + size):
                for x in range(bx, bx + size):
                    i = 3 * (y * w + x)
                    if max(d[i], d[i + 1], d[i + 2]) <= 8:
                        break
                    lums.append((299 * d[i] + 587 * d[i + 1] + 114 * d[i + 2]) / 1000)
            if len(lums) == size * size:
                mean = sum(lums) / len(lums)
                spreads.append((sum((l - mean) ** 2 for l in lums) / len(lums)) ** 0.5)
    return sorted(spreads)


def scenario_scene_flat_cube(a, c, viewers):
    """A cube whose sides sit in six smoothing groups shows evenly shaded sides; the same
    cube in one group is shaded across each side. Seen in its own units, where the light
    stands well in front of it."""
    medians = {}
    for fixture in (os.path.basename(a.model), "cube-one-smoothing-group.ase"):
        v, status, image = scene_run(a, viewers, fixture, ["--no-fit", "--angle", "30"], "cube.png")
        spreads = block_spreads(image)
        c.expect(status == 0 and len(spreads) > 50, "%s: picture written, %d blocks on the cube" % (fixture, len(spreads)))
        medians[fixture] = spreads[len(spreads) // 2] if spreads else 0.0
        print("%s: median spread within a block %.2f" % (fixture, medians[fixture]))
    flat, smooth = medians.values()
    c.expect(flat < 2.0, "six groups: each side evenly shaded (median block spread %.2f < 2)" % flat)
    c.expect(smooth > 2 * flat, "one group: shaded across the sides (%.2f > twice %.2f)" % (smooth, flat))


# ---- daily use: reload on save, a folder of models, help, screenshots, resizing ----


def band_pixels(image):
    """Lit pixels in the status band along the bottom and the message line above
    it: how much text they hold."""
    band = image.crop(0, image.height - 2 * STATUS_BAND, image.width, image.height)
    return silhouette(band, LIT)


def hues_until(v, label, ok, timeout=KEY_TIMEOUT + 2):
    """Screenshots until ok(hue counts) holds or time is up; the last counts."""
    deadline = time.monotonic() + timeout
    while True:
        hues = hue_counts(v.screenshot(label))
        if ok(hues) or time.monotonic() > deadline:
            return hues
        time.sleep(0.2)


def scenario_watch(a, c, viewers):
    """--watch: the file rewritten with another model is shown; a broken file leaves the last
    model on screen and says why; a good file again is shown."""
    data = os.path.dirname(os.path.abspath(a.model))
    colours = open(a.model, "rb").read()
    grey = open(os.path.join(data, "lowpoly-sphere.ase"), "rb").read()
    v = new_viewer(a, viewers, model=False, texture=False, args=["m.ase", "--watch"] + SMALL)
    path = os.path.join(v.workdir, "m.ase")

    def rewrite(data):
        # As an exporter does: a new file renamed over the old one.
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)

    rewrite(colours)
    v.start()
    v.first_frame()
    # Turning: at some angles one cube hides another, so the checks look until all show.
    coloured = lambda h: h["red"] > 500 and h["green"] > 500 and h["blue"] > 500
    hues = hues_until(v, "three-colours", coloured)
    print("three colours: %s" % hues)
    c.expect(coloured(hues), "the first model: red, green and blue cubes")
    rewrite(grey)
    hues = hues_until(v, "rewritten", lambda h: h["red"] + h["green"] + h["blue"] < 50 and h["other"] > 2000)
    print("rewritten with a grey sphere: %s" % hues)
    c.expect(hues["red"] + hues["green"] + hues["blue"] < 50 and hues["other"] > 2000,
             "rewritten: the grey sphere replaces the cubes")
    c.expect(v.stdout().count(b"Filename: m.ase\n") == 2, "rewritten: read again")
    quiet_band = band_pixels(v.full_shot)
    rewrite(b"*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n")
    deadline = time.monotonic() + KEY_TIMEOUT
    while b"not reloaded" not in v.stderr() and time.monotonic() < deadline:
        time.sleep(0.1)
    time.sleep(0.3)
    hues = hue_counts(v.screenshot("broken"))
    print("broken file: %s; stderr %r" % (hues, v.stderr()[-200:]))
    c.expect(b"aseviewer: m.ase not reloaded: m.ase: no object or face found; the last good model stays\n"
             in v.stderr(), "broken: says why on standard error")
    c.expect(hues["other"] > 2000, "broken: the grey sphere stays on screen")
    c.expect(band_pixels(v.full_shot) > quiet_band + 50,
             "broken: the status line says more (%d lit pixels, %d before)" % (band_pixels(v.full_shot), quiet_band))
    c.expect(v.running(), "broken: still running, still watching")
    rewrite(colours)
    hues = hues_until(v, "good-again", coloured)
    print("good again: %s" % hues)
    c.expect(coloured(hues), "good again: the cubes are back")
    v.key("Escape")
    expect_quit(v, c, "Escape")


def scenario_folder(a, c, viewers):
    """A folder: Page Down goes to the next model, a broken one is skipped saying why; H shows
    the help panel, F12 writes a screenshot without it; a resized window keeps the model framed."""
    data = os.path.dirname(os.path.abspath(a.model))
    v = new_viewer(a, viewers, model=False, texture=False, args=["shelf"] + SMALL)
    shelf = os.path.join(v.workdir, "shelf")
    os.makedirs(shelf)
    shutil.copy(a.model, os.path.join(shelf, "a-colours.ase"))
    with open(os.path.join(shelf, "b-broken.ASE"), "wb") as f:
        f.write(b"not a model\n")
    shutil.copy(os.path.join(data, "lowpoly-sphere.ase"), os.path.join(shelf, "c-sphere.ase"))
    v.start()
    v.first_frame()
    # Turning: at some angles one cube hides another, so the checks look until all show.
    coloured = lambda h: h["red"] > 500 and h["green"] > 500 and h["blue"] > 500
    c.expect(coloured(hues_until(v, "first", coloured)), "the folder's first model: the coloured cubes")
    v.key("Next")
    hues = hues_until(v, "page-down", lambda h: h["red"] + h["green"] + h["blue"] < 50 and h["other"] > 2000)
    print("Page Down: %s" % hues)
    c.expect(hues["other"] > 2000 and hues["red"] < 50, "Page Down: the sphere, the broken file skipped")
    c.expect(b"aseviewer: skipped shelf/b-broken.ASE: not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword "
             b"of a model\n" in v.stderr(),
             "Page Down: says which file was skipped and why (%r)" % v.stderr()[-160:])
    v.key("Prior")
    c.expect(coloured(hues_until(v, "page-up", coloured)), "Page Up: back to the cubes")

    v.key("space")
    time.sleep(0.3)
    v.screenshot("paused")
    plain = v.full_shot
    v.key("h")
    deadline = time.monotonic() + KEY_TIMEOUT
    while True:
        v.screenshot("help")
        helped = changed_pixels(plain, v.full_shot)
        if helped > 3000 or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    c.expect(helped > 3000, "H: the help panel covers the middle (%d pixels changed)" % helped)
    v.key("F12")
    shot = os.path.join(v.workdir, "a-colours-001.png")
    deadline = time.monotonic() + KEY_TIMEOUT
    while not os.path.exists(shot) and time.monotonic() < deadline:
        time.sleep(0.1)
    time.sleep(0.3)
    c.expect(b"Picture: a-colours-001.png (400x300)\n" in v.stdout(), "F12: says where the screenshot went")
    if os.path.exists(shot):
        picture = v.picture("a-colours-001.png", "screenshot")
        c.expect(changed_pixels(plain.without_status(), picture.without_status()) < 1500,
                 "F12: the screenshot is the model without the help panel (%d pixels differ)"
                 % changed_pixels(plain.without_status(), picture.without_status()))
        c.expect(band_pixels(picture) < 20, "F12: no status line in the screenshot")
    v.key("h")

    before = silhouette(v.screenshot("before-resize"))
    x_tool("xdotool", "windowsize", v.window, "800", "400")
    deadline = time.monotonic() + KEY_TIMEOUT
    while True:
        image = v.screenshot("resized")
        if (image.width, image.height) == (800, 400) or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    time.sleep(0.5)
    image = v.screenshot("resized")
    left = silhouette(image.crop(0, 0, image.width // 2, image.height))
    right = silhouette(image.crop(image.width // 2, 0, image.width, image.height))
    print("resized to %dx%d: %d lit pixels (%d before), left %d right %d"
          % (image.width, image.height, left + right, before, left, right))
    c.expect((image.width, image.height) == (800, 400), "resized: the window is 800x400")
    c.expect(left + right > before, "resized: the model drawn larger in the larger window")
    c.expect(min(left, right) > 0.4 * max(left, right), "resized: the model still in the middle")
    v.key("Escape")
    expect_quit(v, c, "Escape")


COMMAND_LINE_SCENARIOS.update({
    "watch": scenario_watch,
    "folder": scenario_folder,
})


COMMAND_LINE_SCENARIOS.update({
    "scene-colours": scenario_scene_colours,
    "scene-renumbered": scenario_scene_renumbered,
    "scene-flat-cube": scenario_scene_flat_cube,
})


# ---- the modelling tool's conventions: texture orientation, views, smoothing,
# vertex colours, transparency and where textures are found ------------------------

QUADRANTS = [("quadrants.bmp", quadrants_bmp())]
# Where a few colours are all a check looks at: a quarter of the pixels to decode.
SMALL = ["--size", "400x300"]
HUE_LETTERS = {"red": "r", "green": "g", "blue": "b", "yellow": "y", "other": "o"}


def lit_box(image, floor=LIT):
    """The smallest box (x0, y0, x1, y1; ends excluded) holding every pixel
    brighter than floor on some channel, or None."""
    d, w = image.rgb, image.width
    x0 = y0 = x1 = y1 = None
    for y in range(image.height):
        row = d[y * w * 3:(y + 1) * w * 3]
        if max(row) <= floor:
            continue
        xs = [x for x in range(w) if max(row[3 * x:3 * x + 3]) > floor]
        if not xs:
            continue
        x0 = xs[0] if x0 is None else min(x0, xs[0])
        x1 = xs[-1] + 1 if x1 is None else max(x1, xs[-1] + 1)
        y0 = y if y0 is None else y0
        y1 = y + 1
    return None if x0 is None else (x0, y0, x1, y1)


def grid_cells(image, n=4, half=4):
    """An n x n grid over the lit part of the picture (a square facing the
    camera): for each cell, rows top to bottom, the dominant hue of a small
    patch at its centre as a letter (r, g, b, y; o another colour; . mostly
    dark) and the patch's mean colour."""
    box = lit_box(image)
    if box is None:
        return [[(".", (0.0, 0.0, 0.0))] * n for _ in range(n)]
    x0, y0, x1, y1 = box
    rows = []
    for j in range(n):
        row = []
        for i in range(n):
            cx = x0 + (2 * i + 1) * (x1 - x0) // (2 * n)
            cy = y0 + (2 * j + 1) * (y1 - y0) // (2 * n)
            patch = image.crop(cx - half, cy - half, cx + half + 1, cy + half + 1)
            counts = hue_counts(patch)
            size = (2 * half + 1) ** 2
            top = max(counts, key=counts.get)
            letter = HUE_LETTERS[top] if sum(counts.values()) > size // 2 else "."
            p = patch.rgb
            mean = tuple(sum(p[k::3]) / size for k in range(3))
            row.append((letter, mean))
        rows.append(row)
    return rows


def hue_grid(image, n=4):
    """The letters of grid_cells, rows top to bottom joined by '/'."""
    return "/".join("".join(letter for letter, _ in row) for row in grid_cells(image, n))


# Each square and its colours at the centres of a 4 x 4 grid, rows top to
# bottom, worked out as scenario_texture_orientation says.
MAPPED_QUADS = [
    # No transform: the image as it is, red bottom-left, yellow top-right.
    ("textured-quad.ase", "bbyy/bbyy/rrgg/rrgg"),
    # angle pi/2: (a, b) = (-dv, du), so (u', v') = (1 - v, u): the bottom-left
    # cell takes the image's bottom-right (green); the image turns clockwise.
    ("quadrant-quad-turned.ase", "rrbb/rrbb/ggyy/ggyy"),
    # u tiling 2, v offset 0.25: u' = 2u - 0.5, so the columns take the right,
    # left, right, left halves; v' = v - 0.25, so the rows, bottom up, take
    # the top, bottom, bottom, top halves (an offset added would give bottom,
    # top, top, bottom).
    ("quadrant-quad-tiled.ase", "ybyb/grgr/grgr/ybyb"),
    # u offset 0.25, angle pi/2, u tiling 2: (a, b) = (-(v - 0.5), u - 0.75),
    # u' = 1.5 - 2v (rows bottom up: left, right, left, right halves) and
    # v' = u - 0.25 (columns: top, bottom, bottom, top halves). Tiling before
    # the turn would give u' = 1 - v, v' = 2u - 1.
    ("quadrant-quad-turned-tiled.ase", "yggy/brrb/yggy/brrb"),
]


def scenario_texture_orientation(a, c, viewers):
    """Each square of MAPPED_QUADS, with the quadrant texture beside it, shows
    its colours where the material's mapping puts them. The square faces the
    camera, u to the right and v up (tvert (0, 0) at its bottom-left corner).
    The material maps (u, v) to
        (du, dv) = (u - u_offset - 0.5, v - v_offset - 0.5),
        (a, b) = R(angle) (du, dv), R counter-clockwise,
        (u', v') = (0.5 + u_tiling a, 0.5 + v_tiling b), repeated,
    and the image's bottom row is at v' = 0: red and green below v' = 0.5,
    blue and yellow above, red and blue left of u' = 0.5. Each row of the
    table says what that gives for its material."""
    for fixture, expected in MAPPED_QUADS:
        v, status, image = scene_run(a, viewers, fixture, SMALL, fixture.replace(".ase", ".png"), QUADRANTS)
        c.expect(status == 0 and b"\nTexture file: ./quadrants.bmp\n OK\n" in v.stdout(),
                 "%s: picture written, its texture loaded (status %s)" % (fixture, status))
        grid = hue_grid(image)
        c.expect(grid == expected, "%s: colours at the cell centres, top row first: %s (expected %s)"
                 % (fixture, grid, expected))


def scenario_ground_plane(a, c, viewers):
    """A square in the ground plane (the file's XY) with the quadrant texture,
    u along +X and v along +Y. --elevation 90 looks from above with +X to the
    right and +Y up, as the modelling tool's top view: red and green along the
    bottom (-Y), red at -X. With no --elevation the model is found flat: one
    line says so and the picture is that top view. --elevation 0 keeps the
    camera level: the square is edge-on and the picture (nearly) black."""
    fixture = os.path.basename(a.model)
    v, status, top = scene_run(a, viewers, fixture, ["--elevation", "90"], "top.png", QUADRANTS)
    grid = hue_grid(top)
    c.expect(status == 0 and v.stderr() == b"", "--elevation 90: picture written, nothing on standard error")
    c.expect(grid == "bbyy/bbyy/rrgg/rrgg", "--elevation 90: the top view, colours %s (expected bbyy/bbyy/rrgg/rrgg)"
             % grid)
    v, status, auto = scene_run(a, viewers, fixture, [], "auto.png", QUADRANTS)
    line = ("aseviewer: %s is flat and would be seen edge-on; shown from above (--elevation to choose)\n"
            % fixture).encode()
    c.expect(status == 0 and v.stderr() == line, "no --elevation: one line says it is shown from above (%r)"
             % v.stderr())
    shown, moved = silhouette(auto), changed_pixels(top, auto)
    print("no --elevation: %d pixels not black, %d differ from --elevation 90" % (shown, moved))
    c.expect(shown > 0.1 * auto.width * auto.height and moved < 100,
             "no --elevation: the top view (> 10%% of the picture not black, %d pixels differ from it, < 100)" % moved)
    v, status, level = scene_run(a, viewers, fixture, ["--elevation", "0"], "level.png", QUADRANTS)
    edge = silhouette(level)
    print("--elevation 0: %d pixels not black" % edge)
    c.expect(status == 0 and v.stderr() == b"", "--elevation 0: picture written, nothing on standard error")
    c.expect(edge < 0.005 * level.width * level.height, "--elevation 0: edge-on, nearly black (%d pixels, < 0.5%%)"
             % edge)


def apart_at_seam(text):
    """The model with each vertex that repeats an earlier vertex's position
    moved 0.1 % away from the centre: split vertices no longer share their
    position, so each side of the seam averages its own faces, as averaging
    by vertex number does."""
    seen = set()

    def move(m):
        p = tuple(float(x) + 0.0 for x in m.group(2, 3, 4))
        if p in seen:
            return m.group(1) + b"\t%.4f\t%.4f\t%.4f" % tuple(1.001 * x for x in p)
        seen.add(p)
        return m.group(0)

    return re.sub(rb"(\*MESH_VERTEX\s+\d+)\s+(\S+)\s+(\S+)\s+(\S+)", move, text)


def scenario_seam_sphere(a, c, viewers):
    """A sphere in one smoothing group with its seam meridian (at file +X) and
    poles split, as converters write it, shades as its welded twin: corners
    average their faces by position. --angle -90 turns the seam to face the
    camera. The check is shown to see the fault: the same sphere with the
    split vertices moved apart by a hair, which shades as averaging by vertex
    number would, shows a crease down the middle of the picture.
    Measured: 0 pixels differ by more than 8 between split and welded; 10,506
    with the vertices apart, 95 % of them within 40 pixels of the middle
    column; as the viewer was before it smoothed by position, the split and
    welded spheres differed in 7,428."""
    split = os.path.basename(a.model)
    with open(a.model, "rb") as f:
        apart = apart_at_seam(f.read())
    pictures = {}
    for fixture, files in ((split, ()), ("seam-sphere-welded.ase", ()),
                           ("seam-sphere-apart.ase", [("seam-sphere-apart.ase", apart)])):
        v, status, image = scene_run(a, viewers, fixture, ["--angle", "-90"], fixture.replace(".ase", ".png"), files)
        c.expect(status == 0 and silhouette(image) > 0.2 * image.width * image.height,
                 "%s: picture written, the sphere fills a fair share of it" % fixture)
        pictures[fixture] = image
    welded = pictures["seam-sphere-welded.ase"]
    same = changed_pixels(pictures[split], welded, tolerance=8)
    apart_image = pictures["seam-sphere-apart.ase"]
    w = apart_image.width
    crease = [i // 3 % w for i in range(0, len(welded.rgb), 3)
              if max(abs(apart_image.rgb[i + k] - welded.rgb[i + k]) for k in range(3)) > 8]
    middle = sum(1 for x in crease if abs(x - w // 2) <= 40)
    print("split against welded: %d pixels differ by more than 8; apart: %d, %d of them within 40 pixels of the middle"
          % (same, len(crease), middle))
    c.expect(same < 300, "split at the seam: shaded as the welded sphere (%d pixels differ by > 8, < 300)" % same)
    c.expect(len(crease) > 3000, "apart at the seam: a crease the check sees (%d pixels differ by > 8, > 3000)"
             % len(crease))
    c.expect(middle > 0.8 * len(crease), "apart at the seam: the crease runs down the middle, where --angle -90 "
             "turns the seam (%d of %d pixels within 40 of the middle column)" % (middle, len(crease)))


def scenario_vertex_colours(a, c, viewers):
    """vertex-colours.ase, one square at a time, facing the camera.
    Painted (--object 1): a blue material, its left corners red and its right
    corners green through colour faces that number them otherwise than the
    vertices: the colours replace the blue, red down the left side and green
    down the right, shading from one to the other, no blue anywhere.
    Tinted (--object 2): the quadrant texture, every corner yellow (1, 1, 0):
    the colour modulates the texture, so red, green and yellow keep their hue
    and the blue quadrant (top-left) goes dark.
    --mode plain: no vertex colours, the square is grey."""
    fixture = os.path.basename(a.model)
    v, status, painted = scene_run(a, viewers, fixture, ["--object", "1"], "painted.png")
    cells, hues = grid_cells(painted), hue_counts(painted)
    edges = "/".join(row[0][0] + row[-1][0] for row in cells)
    # Across the square the red falls and the green rises, 55 a cell (measured).
    steps = [(row[i][1][0] - row[i + 1][1][0], row[i + 1][1][1] - row[i][1][1]) for row in cells for i in range(3)]
    print("painted: left and right columns %s; red falls, green rises by %s; %s"
          % (edges, sorted(set((round(r), round(g)) for r, g in steps)), hues))
    c.expect(status == 0 and edges == "rg/rg/rg/rg", "painted: red down the left side, green down the right (%s)" % edges)
    c.expect(all(r > 30 and g > 30 for r, g in steps),
             "painted: from left to right the red falls and the green rises (by more than 30 a cell)")
    c.expect(hues["blue"] == 0, "painted: the blue material does not show (%d blue pixels)" % hues["blue"])
    v, status, tinted = scene_run(a, viewers, fixture, ["--object", "2"], "tinted.png", QUADRANTS)
    cells = grid_cells(tinted, 2)
    dark = cells[0][0][1]
    letters = "/".join("".join(letter for letter, _ in row) for row in cells)
    print("tinted: %s; top-left mean (%.0f, %.0f, %.0f)" % ((letters,) + dark))
    c.expect(status == 0 and b"\nTexture file: ./quadrants.bmp\n OK\n" in v.stdout(),
             "tinted: picture written, texture loaded")
    c.expect(letters[1:] == "y/rg", "tinted: red, green and yellow quadrants keep their hue (%s)" % letters)
    c.expect(max(dark) < 80 and dark[2] < 60,
             "tinted: the blue quadrant goes dark (mean (%.0f, %.0f, %.0f): every channel < 80, blue < 60)" % dark)
    v, status, plain = scene_run(a, viewers, fixture, ["--object", "1", "--mode", "plain"], "plain.png")
    f = Facts(plain)
    print("plain: %s" % f)
    c.expect(status == 0 and f.lit > 10000 and f.grey > 0.95,
             "--mode plain: the painted square is grey, no vertex colours (%.0f%% grey)" % (100 * f.grey))


def region_means(pictures, behind, front):
    """Mean colour of each picture over three regions told apart by two more
    pictures of the same view: where only `behind` is drawn, where only
    `front` is, where both are. Pixels within 4 of another region are left
    out (edges)."""
    w, h = behind.width, behind.height

    def region(x, y):
        i = 3 * (y * w + x)
        b, f = max(behind.rgb[i:i + 3]) > 8, max(front.rgb[i:i + 3]) > 8
        return "both" if b and f else "behind" if b else "front" if f else None

    points = {"behind": [], "front": [], "both": []}
    for y in range(4, h - 4, 2):
        for x in range(4, w - 4, 2):
            r = region(x, y)
            if r and all(region(x + dx, y + dy) == r for dx, dy in ((4, 0), (-4, 0), (0, 4), (0, -4))):
                points[r].append(3 * (y * w + x))
    means = {}
    for r, at in points.items():
        n = max(len(at), 1)
        means[r] = [tuple(sum(p.rgb[i + k] for i in at) / n for k in range(3)) for p in pictures]
        means[r].append(len(at))
    return means


def scenario_glass(a, c, viewers):
    """glass-over-box.ase in its own units (--no-fit, so that pictures of one
    object at a time line up): a pane of transparency 0.6 in front of a red
    box, first in the file. Blended with opacity 0.4 over what is behind it,
    where the pane covers the box: whole = pane alone (over black) + 0.6 box
    alone, so (whole - pane) / box = 0.6 on every channel. Drawn opaque it
    would be 0; drawn first with depth writes the box would not show, 0 too.
    Measured 0.60 on red (177 - 24) / 255, 0.59 green, 0.61 blue."""
    fixture = os.path.basename(a.model)
    v, status, whole = scene_run(a, viewers, fixture, ["--no-fit"], "whole.png")
    c.expect(status == 0 and v.stderr() == b"", "whole: picture written, nothing on standard error")
    v, s1, pane = scene_run(a, viewers, fixture, ["--no-fit", "--object", "1"], "pane.png")
    v, s2, box = scene_run(a, viewers, fixture, ["--no-fit", "--object", "2"], "box.png")
    c.expect((s1, s2) == (0, 0), "pane and box alone: pictures written")
    means = region_means([whole, pane, box], box, pane)
    for r in ("behind", "front", "both"):
        print("%-6s %6d pixels: whole (%.0f, %.0f, %.0f), pane (%.0f, %.0f, %.0f), box (%.0f, %.0f, %.0f)"
              % ((r, means[r][3]) + means[r][0] + means[r][1] + means[r][2]))
    c.expect(all(means[r][3] > 1000 for r in means), "the pane covers part of the box and reaches past it "
             "(> 1000 pixels each: %s)" % ", ".join("%s %d" % (r, means[r][3]) for r in means))
    (w_both, p_both, b_both, _), (w_box, _, b_box, _) = means["both"], means["behind"]
    seen = [(w_both[k] - p_both[k]) / max(b_both[k], 1) for k in range(3)]
    print("share of the box through the pane: %.2f, %.2f, %.2f" % tuple(seen))
    c.expect(max(b_both) > 150 and all(abs(s - 0.6) < 0.08 for s in seen),
             "through the pane the box shows at 0.6 of its colour (%.2f, %.2f, %.2f; within 0.08)" % tuple(seen))
    c.expect(max(abs(w_box[k] - b_box[k]) for k in range(3)) < 4, "beside the pane the box is as drawn alone")


def one_colour_bmp(colour, size=8):
    row = bytes(reversed(colour)) * size
    data = (row + b"\0" * (-len(row) % 4)) * size
    return (struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0) + data)


def quadrants_png():
    """The quadrants of quadrants_bmp() as a PNG (rows top down)."""
    size = 64
    colours = {(0, 0): (220, 40, 40), (1, 0): (40, 200, 40), (0, 1): (40, 40, 220), (1, 1): (230, 220, 40)}
    rgb = b"".join(bytes(colours[(2 * x // size, 1 - 2 * y // size)]) for y in range(size) for x in range(size))
    return Image(size, size, rgb).png_data()


def quadrants_tga(size=64):
    """The quadrants of quadrants_bmp() as an uncompressed 24-bit TGA (rows
    bottom up, blue-green-red), as game textures are shipped."""
    colours = {(0, 0): (220, 40, 40), (1, 0): (40, 200, 40), (0, 1): (40, 40, 220), (1, 1): (230, 220, 40)}
    data = b"".join(bytes(reversed(colours[(2 * x // size, 2 * y // size)])) for y in range(size) for x in range(size))
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, size, size, 24, 0) + data


def scenario_texture_lookup(a, c, viewers):
    """The bitmap is C:\\Documents and Settings\\...\\quadrants.bmp, a path of the
    machine the model was made on; the model is scene/MODEL. Found by its base
    name beside the model, in its media/ in another letter case, under another
    image extension, or in --textures DIR, which comes first (below a root
    given again, in any letter case, as .tga: a game's layout); found nowhere,
    one line on standard error names the places looked and the square is
    drawn in its material's grey."""
    fixture = os.path.basename(a.model)
    model = "scene/" + fixture
    quadrants, magenta = quadrants_bmp(), one_colour_bmp((220, 40, 220))
    cases = [
        ("beside the model", [], [("scene/quadrants.bmp", quadrants)], "scene/quadrants.bmp"),
        ("media/, another letter case", [], [("scene/media/Quadrants.BMP", quadrants)], "scene/media/Quadrants.BMP"),
        ("another image extension", [], [("scene/quadrants.png", quadrants_png())], "scene/quadrants.png"),
        ("--textures DIR", ["--textures", "maps"], [("maps/quadrants.bmp", quadrants)], "maps/quadrants.bmp"),
        ("--textures DIR before the model's folder", ["--textures", "maps"],
         [("maps/quadrants.bmp", quadrants), ("scene/quadrants.bmp", magenta)], "maps/quadrants.bmp"),
        ("below the second root, any letter case, .tga for the .bmp", ["--textures", "maps", "--textures", "game"],
         [("maps/readme.txt", b"no image here"), ("scene/quadrants.bmp", magenta),
          ("game/documents and settings/ARTIST/My Documents/Maps/quadrants.TGA", quadrants_tga())],
         "game/documents and settings/ARTIST/My Documents/Maps/quadrants.TGA"),
        ("nowhere", [], [], None),
    ]
    bitmap = b"C:\\Documents and Settings\\artist\\My Documents\\maps\\quadrants.bmp"
    for i, (what, args, files, found) in enumerate(cases):
        v, status, image = scene_run(a, viewers, fixture, SMALL + args, "shot%d.png" % i, files, at=model)
        out, err = v.stdout(), v.stderr()
        c.expect(status == 0, "%s: picture written (status %s)" % (what, status))
        if found:
            grid = hue_grid(image)
            first = re.search(rb"^Texture file: (.*)\n(.*)\n", out, re.M)
            c.expect(first is not None and first.group(1) == found.encode() and first.group(2) == b" OK"
                     and out.count(b"Texture file:") == 1 and err == b"",
                     "%s: %s is the file tried, and it loads (%r)" % (what, found, first and first.group(0)))
            c.expect(grid == "bbyy/bbyy/rrgg/rrgg", "%s: the quadrants show (%s)" % (what, grid))
        else:
            f = Facts(image)
            c.expect(b"Texture file:" not in out, "%s: no file is tried" % what)
            c.expect(err.startswith(b'aseviewer: texture "' + bitmap + b'" not found; looked for ')
                     and err.endswith(b"; drawn in its material's colour\n") and err.count(b"\n") == 1
                     and b"scene/quadrants.bmp" in err, "%s: one line names the bitmap and where it was looked "
                     "for (%r)" % (what, err[:200]))
            c.expect(f.lit > 10000 and f.grey > 0.95, "%s: the square in its material's grey (%.0f%% grey)"
                     % (what, 100 * f.grey))


COMMAND_LINE_SCENARIOS.update({
    "texture-orientation": scenario_texture_orientation,
    "ground-plane": scenario_ground_plane,
    "seam-sphere": scenario_seam_sphere,
    "vertex-colours": scenario_vertex_colours,
    "glass": scenario_glass,
    "texture-lookup": scenario_texture_lookup,
})


def scenario_collision(a, c, viewers):
    """unreal-barrel-with-hull.ase: a brown barrel and its box hull, UCX_Barrel.
    By default the hull is not drawn: no green anywhere. --collision draws it
    as green lines around the barrel, and the barrel, framed with its hull,
    comes out smaller."""
    fixture = os.path.basename(a.model)
    v, status, hidden = scene_run(a, viewers, fixture, ["--angle", "30", "--elevation", "20"], "hidden.png")
    hues_hidden = hue_counts(hidden)
    v, status_shown, shown = scene_run(a, viewers, fixture, ["--angle", "30", "--elevation", "20", "--collision"],
                                       "shown.png")
    hues_shown = hue_counts(shown)
    print("hull hidden: %s; shown: %s" % (hues_hidden, hues_shown))
    c.expect(status == 0 and status_shown == 0, "pictures written (%s, %s)" % (status, status_shown))
    c.expect(hues_hidden["green"] == 0, "hidden: no green line (%d green pixels)" % hues_hidden["green"])
    c.expect(hues_shown["green"] > 500, "--collision: the hull's green lines (%d green pixels > 500)" % hues_shown["green"])
    barrel_hidden = hues_hidden["red"] + hues_hidden["other"] + hues_hidden["yellow"]
    barrel_shown = hues_shown["red"] + hues_shown["other"] + hues_shown["yellow"]
    c.expect(barrel_shown < barrel_hidden, "--collision: framed with its hull, the barrel is smaller (%d < %d pixels)"
             % (barrel_shown, barrel_hidden))


COMMAND_LINE_SCENARIOS["collision"] = scenario_collision


def scenario_lod(a, c, viewers):
    """A torus of 60,000 faces, more than a moving frame draws, generated by
    the benchmarks' generator. Once its first frame is up the second thread
    makes its simplified mesh and the report says so, within the budget;
    turning (simplified) it covers what it covers paused (whole) within 2 %:
    it turns around the view axis, so its outline stays. --lod off: none is
    made."""
    def torus_viewer(args):
        v = new_viewer(a, viewers, model=False, args=["torus-150x200.ase"] + args)
        subprocess.run([a.make_torus, os.path.join(v.workdir, "torus-150x200.ase"), "150", "200"], check=True,
                       capture_output=True)
        return v

    said = re.compile(rb"^Simplified: (\d+) faces of 60000 for a moving view, made in [0-9.]+ s$", re.M)
    v = torus_viewer([])
    v.start()
    v.first_frame()
    deadline = time.monotonic() + READY_TIMEOUT
    while not said.search(v.stdout()) and time.monotonic() < deadline:
        time.sleep(0.2)
    found = said.search(v.stdout())
    c.expect(found is not None, "the report says the simplified mesh is made")
    if found:
        faces = int(found.group(1))
        c.expect(40000 <= faces <= 50000, "simplified to the budget (40,000 <= %d <= 50,000 faces)" % faces)
    time.sleep(0.5)
    turning = v.facts("turning")
    v.key("space")
    time.sleep(0.5)
    paused = v.facts("paused")
    print("turning, simplified: %s; paused, whole: %s" % (turning, paused))
    c.expect(paused.lit > 10000 and abs(turning.lit - paused.lit) <= 0.02 * paused.lit,
             "turning simplified, it covers what it covers whole (%d against %d pixels)" % (turning.lit, paused.lit))
    v.key("Escape")
    expect_quit(v, c, "Escape")

    off = torus_viewer(["--lod", "off"])
    off.start()
    off.first_frame()
    time.sleep(1.5)
    off.key("Escape")
    expect_quit(off, c, "Escape")
    c.expect(not said.search(off.stdout()), "--lod off: no simplified mesh")


COMMAND_LINE_SCENARIOS["lod"] = scenario_lod


def shades(image):
    """How many distinct colours the lit pixels have: a few for flat faces,
    many for a smooth surface's gradients."""
    d = image.rgb
    return len({bytes(d[i:i + 3]) for i in range(0, len(d), 3) if max(d[i:i + 3]) > LIT})


def scenario_writers(a, c, viewers):
    """Other writers' meshes drawn as meant: a map editor's box keeps its hard
    edges in its written normals (one smoothing group would melt it); a map
    compiler's pillar its smooth ones (group 0 would facet it); a morph
    exporter's frames each show at their time."""
    view = ["--angle", "30", "--elevation", "30"]
    for fixture, flat_by_default in (("darkradiant-box-hard-edges-in-normals.ase", True),
                                     ("q3map2-pillar-smooth-normals-group-zero.ase", False)):
        _, status, written = scene_run(a, viewers, fixture, view, "written.png")
        _, status_groups, groups = scene_run(a, viewers, fixture, view + ["--normals", "groups"], "groups.png")
        n_written, n_groups = shades(written), shades(groups)
        print("%s: %d shades with the written normals, %d with the groups" % (fixture, n_written, n_groups))
        c.expect(status == 0 and status_groups == 0, "%s: pictures written" % fixture)
        flat, smooth = (n_written, n_groups) if flat_by_default else (n_groups, n_written)
        c.expect(flat <= 12 and smooth >= 30,
                 "%s: flat faces in few shades (%d <= 12), the smooth surface in many (%d >= 30)"
                 % (fixture, flat, smooth))
    fixture = "krximpexp-morph-frames-only.ase"
    _, status_first, first = scene_run(a, viewers, fixture, view + ["--frame", "0"], "first.png")
    _, status_last, last = scene_run(a, viewers, fixture, view + ["--frame", "20"], "last.png")
    lit_first, lit_last = Facts(first).lit, Facts(last).lit
    print("%s: %d lit pixels at frame 0, %d at frame 20" % (fixture, lit_first, lit_last))
    c.expect(status_first == 0 and status_last == 0, "%s: pictures written" % fixture)
    c.expect(lit_last > 1.5 * lit_first, "%s: the apex risen by frame 20 (%d lit pixels > 1.5 x %d)"
             % (fixture, lit_last, lit_first))


COMMAND_LINE_SCENARIOS["writers"] = scenario_writers


def plane_ase(two_sided, self_illum="0.0000"):
    """A square facing up (file +Z), in a material that may be two-sided
    and may glow."""
    return ("*3DSMAX_ASCIIEXPORT\t200\n*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n"
            "\t\t*MATERIAL_NAME \"Leaf\"\n\t\t*MATERIAL_DIFFUSE 0.2000\t0.6000\t0.2000\n"
            "\t\t*MATERIAL_SELFILLUM " + self_illum + "\n" + ("\t\t*MATERIAL_TWOSIDED\n" if two_sided else "") +
            "\t}\n}\n*GEOMOBJECT {\n\t*NODE_NAME \"Plane\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX 4\n"
            "\t\t*MESH_NUMFACES 2\n\t\t*MESH_VERTEX_LIST {\n\t\t\t*MESH_VERTEX 0\t-1.0000\t-1.0000\t0.0000\n"
            "\t\t\t*MESH_VERTEX 1\t1.0000\t-1.0000\t0.0000\n\t\t\t*MESH_VERTEX 2\t1.0000\t1.0000\t0.0000\n"
            "\t\t\t*MESH_VERTEX 3\t-1.0000\t1.0000\t0.0000\n\t\t}\n\t\t*MESH_FACE_LIST {\n"
            "\t\t\t*MESH_FACE 0:\tA: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0\t*MESH_SMOOTHING 1\t*MESH_MTLID 0\n"
            "\t\t\t*MESH_FACE 1:\tA: 0 B: 2 C: 3 AB: 0 BC: 1 CA: 1\t*MESH_SMOOTHING 1\t*MESH_MTLID 0\n"
            "\t\t}\n\t}\n\t*MATERIAL_REF 0\n}\n").encode()


def scenario_materials(a, c, viewers):
    """A material's shading on a real renderer: a one-sided plane seen from
    below is culled away, a two-sided one shows, lit on its back; a plane
    seen from below its light shows its own glow when it is
    self-illuminated."""
    below = ["--elevation", "-60", "--angle", "20"]
    lit = {}
    for name, text in (("one-sided", plane_ase(False)), ("two-sided", plane_ase(True)),
                       ("glowing", plane_ase(True, "1.0000"))):
        _, status, image = scene_run(a, viewers, "plane.ase", below, name + ".png", files=[("plane.ase", text)])
        c.expect(status == 0, "%s: picture written (%s)" % (name, status))
        f = Facts(image)
        d = image.rgb
        greens = [d[i + 1] for i in range(0, len(d), 3) if max(d[i:i + 3]) > LIT]
        lit[name] = (f.lit, sum(greens) / max(1, len(greens)))
    print("lit pixels and their mean green seen from below: %s" % lit)
    c.expect(lit["one-sided"][0] == 0, "one-sided: culled from below (%d lit pixels)" % lit["one-sided"][0])
    c.expect(lit["two-sided"][0] > 5000, "two-sided: seen from below (%d lit pixels)" % lit["two-sided"][0])
    c.expect(lit["glowing"][1] > lit["two-sided"][1] + 20,
             "self-illuminated: brighter than lit alone (mean green %.0f > %.0f + 20)"
             % (lit["glowing"][1], lit["two-sided"][1]))


COMMAND_LINE_SCENARIOS["materials"] = scenario_materials


def ase_scene(material, meshes, lights="", scene=""):
    """An ASE file: one material, objects given as (name, vertices, faces)
    in the file's axes, then light blocks as written."""
    text = "*3DSMAX_ASCIIEXPORT\t200\n" + scene + "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n" + \
        material + "\t}\n}\n"
    for name, vertices, faces in meshes:
        text += "*GEOMOBJECT {\n\t*NODE_NAME \"%s\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX %d\n\t\t*MESH_NUMFACES %d\n" % (
            name, len(vertices), len(faces))
        text += "\t\t*MESH_VERTEX_LIST {\n" + "".join(
            "\t\t\t*MESH_VERTEX %d\t%.4f\t%.4f\t%.4f\n" % ((i,) + v) for i, v in enumerate(vertices)) + "\t\t}\n"
        text += "\t\t*MESH_FACE_LIST {\n" + "".join(
            "\t\t\t*MESH_FACE %d:\tA: %d B: %d C: %d AB: 1 BC: 1 CA: 1\t*MESH_SMOOTHING 1\t*MESH_MTLID 0\n" % ((i,) + f)
            for i, f in enumerate(faces)) + "\t\t}\n\t}\n\t*MATERIAL_REF 0\n}\n"
    return (text + lights).encode()


def sphere(radius=1.0, rings=24, segments=32):
    """A smooth sphere about the origin, its faces wound outwards."""
    vertices = [(0.0, 0.0, radius)]
    for r in range(1, rings):
        t = math.pi * r / rings
        for s in range(segments):
            p = 2 * math.pi * s / segments
            vertices.append((radius * math.sin(t) * math.cos(p), radius * math.sin(t) * math.sin(p),
                             radius * math.cos(t)))
    vertices.append((0.0, 0.0, -radius))
    faces = []
    ring = lambda r, s: 1 + (r - 1) * segments + s % segments
    for s in range(segments):
        faces.append((0, ring(1, s), ring(1, s + 1)))
        faces.append((len(vertices) - 1, ring(rings - 1, s + 1), ring(rings - 1, s)))
    for r in range(1, rings - 1):
        for s in range(segments):
            faces.append((ring(r, s), ring(r + 1, s), ring(r + 1, s + 1)))
            faces.append((ring(r, s), ring(r + 1, s + 1), ring(r, s + 1)))
    return vertices, faces


def floor(half=10.0, cells=48):
    """A square floor facing up (file +Z), in cells so that a spot's cone
    lands on vertices to light."""
    vertices, faces = [], []
    n = cells + 1
    for j in range(n):
        for i in range(n):
            vertices.append((-half + 2 * half * i / cells, -half + 2 * half * j / cells, 0.0))
    for j in range(cells):
        for i in range(cells):
            a = j * n + i
            faces.append((a, a + 1, a + n + 1))
            faces.append((a, a + n + 1, a + n))
    return vertices, faces


def light_block(name, kind, at, colour, intensity, settings="", target=None):
    """A light as the modelling tool writes it; a target light aims at `target`."""
    tm = lambda n, p: ("\t*NODE_TM {\n\t\t*NODE_NAME \"%s\"\n\t\t*TM_ROW0 1 0 0\n\t\t*TM_ROW1 0 1 0\n"
                       "\t\t*TM_ROW2 0 0 1\n\t\t*TM_ROW3 %g %g %g\n\t}\n" % ((n,) + tuple(p)))
    return ("*LIGHTOBJECT {\n\t*NODE_NAME \"%s\"\n\t*LIGHT_TYPE %s\n" % (name, kind) + tm(name, at) +
            (tm(name + ".Target", target) if target else "") + "\t*LIGHT_USELIGHT 1\n\t*LIGHT_SETTINGS {\n"
            "\t\t*TIMEVALUE 0\n\t\t*LIGHT_COLOR %g %g %g\n\t\t*LIGHT_INTENS %g\n" % (tuple(colour) + (intensity,)) +
            settings + "\t}\n}\n")


WHITE = "\t\t*MATERIAL_NAME \"White\"\n\t\t*MATERIAL_DIFFUSE 1.0000\t1.0000\t1.0000\n"


def scenario_lights(a, c, viewers):
    """The file's own lights on a real renderer: a white sphere under a red
    omni light turns red, only on its lit side; a blue spot over a white floor
    lights a disc the size of its cone; past eight lights, the brightest
    eight and a warning; the file's background behind the model."""
    ball = ase_scene(WHITE, [("Ball",) + sphere()], light_block("Red", "Omni", (6, -6, 0), (1, 0, 0), 1.0),
                     "*SCENE {\n\t*SCENE_BACKGROUND_STATIC 0.2000\t0.3000\t0.4000\n"
                     "\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000\n}\n")
    side = ["--elevation", "0", "--angle", "0"]
    _, status_camera, camera = scene_run(a, viewers, "ball.ase", side, "camera.png", files=[("ball.ase", ball)])
    _, status_scene, lit = scene_run(a, viewers, "ball.ase", side + ["--lights", "scene", "--background", "file"],
                                     "scene.png", files=[("ball.ase", ball)])
    hues_camera, hues_scene = hue_counts(camera), hue_counts(lit)
    print("sphere under the camera light: %s; under a red omni: %s" % (hues_camera, hues_scene))
    c.expect(status_camera == 0 and status_scene == 0, "sphere: pictures written")
    c.expect(hues_camera["red"] == 0 and Facts(camera).lit > 20000,
             "camera light: a white sphere (%d red pixels of %d lit)" % (hues_camera["red"], Facts(camera).lit))
    red_lit = hues_scene["red"]
    c.expect(red_lit > 5000 and red_lit > 0.9 * (sum(hues_scene.values()) - hues_scene["other"]),
             "red omni: the sphere's lit side is red (%d red pixels, hues %s)" % (red_lit, hues_scene))
    # The omni stands to the right (file +X) and in front: the left edge stays dark.
    w, h = lit.width, lit.height
    row = lit.rgb[(h // 2) * w * 3:(h // 2 + 1) * w * 3]
    reds = [row[3 * x] for x in range(w)]
    behind = tuple(lit.rgb[0:3])
    lit_xs = [x for x in range(w) if tuple(row[3 * x:3 * x + 3]) != behind]
    c.expect(bool(lit_xs) and reds[max(lit_xs)] > reds[min(lit_xs)] + 60,
             "red omni: lit from the right (middle row's red %d at the right, %d at the left)"
             % (reds[max(lit_xs)] if lit_xs else 0, reds[min(lit_xs)] if lit_xs else 0))
    corner = tuple(lit.rgb[0:3])
    c.expect(all(abs(p - q) <= 2 for p, q in zip(corner, (51, 77, 102))),
             "--background file: the file's background colour in the corner %s" % (corner,))

    # A blue spot 10 above the floor, cone 40 degrees: a lit disc of radius
    # 10 tan 20 = 3.64, a tenth of the 20 x 20 floor.
    ground = ase_scene(WHITE, [("Floor",) + floor()], light_block(
        "Blue", "Target", (0, 0, 10), (0, 0, 1), 1.0, "\t\t*LIGHT_HOTSPOT 30.0000\n\t\t*LIGHT_FALLOFF 40.0000\n",
        target=(0, 0, 0)))
    above = ["--elevation", "90"]
    _, s1, whole = scene_run(a, viewers, "floor.ase", above, "floor-camera.png", files=[("floor.ase", ground)])
    _, s2, spot = scene_run(a, viewers, "floor.ase", above + ["--lights", "scene"], "floor-spot.png",
                            files=[("floor.ase", ground)])
    floor_px, hues = Facts(whole).lit, hue_counts(spot)
    share = hues["blue"] / max(1, floor_px)
    print("floor: %d pixels under the camera light; under the blue spot %s, %.3f of the floor"
          % (floor_px, hues, share))
    c.expect(s1 == 0 and s2 == 0, "floor: pictures written")
    c.expect(0.06 <= share <= 0.16 and hues["blue"] > 0.95 * (sum(hues.values()) - hues["other"]),
             "blue spot: a blue disc about a tenth of the floor (%.3f)" % share)

    # Ten omni lights in a ring, each dimmer the farther: the nearest eight light it.
    ring = "".join(light_block("Omni%d" % i, "Omni", (5 * math.cos(i), 5 * math.sin(i), 2 + i), (1, 1, 1), 0.2)
                   for i in range(10))
    v, status, _ = scene_run(a, viewers, "ring.ase", ["--lights", "scene"], "ring.png",
                             files=[("ring.ase", ase_scene(WHITE, [("Ball",) + sphere(1, 8, 12)], ring))])
    c.expect(status == 0 and b"ring.ase has 10 lights on; lit by the brightest 8 at the model's centre" in v.stderr(),
             "ten lights: the brightest eight and a warning (%r)" % v.stderr())


COMMAND_LINE_SCENARIOS["lights"] = scenario_lights


def scenario_opacity(a, c, viewers):
    """Maps on a real renderer: a black and white opacity mask cuts holes
    the background shows through; a graded one fades the card into it; a
    self-illumination map glows and a specular-level map fades a highlight;
    a dark glossy sphere shows a white highlight only when its material has
    a specular level."""
    data = os.path.dirname(os.path.abspath(a.model))
    media = lambda name: ("media/" + name, open(os.path.join(data, "media", name), "rb").read())
    blue_behind = ["--background", "0,0,255"]
    _, status, image = scene_run(a, viewers, "opacity-binary-holes.ase", blue_behind, "holes.png",
                                 files=[media("holes-mask.png"), media("checker.bmp")])
    d, w = image.rgb, image.width
    blue = lambda x, y: d[3 * (y * w + x)] < 30 and d[3 * (y * w + x) + 1] < 30 and d[3 * (y * w + x) + 2] > 225
    card = [(x, y) for y in range(image.height) for x in range(w) if not blue(x, y)]
    c.expect(status == 0 and len(card) > 10000, "holes: picture written, the card drawn (%d pixels)" % len(card))
    if card:
        x0, x1 = min(p[0] for p in card), max(p[0] for p in card)
        y0, y1 = min(p[1] for p in card), max(p[1] for p in card)
        # The mask's black squares: top left and bottom right of the image,
        # where the card is seen from above with its v up the screen.
        quarters = {(qx, qy): blue(x0 + (x1 - x0) * qx // 4, y0 + (y1 - y0) * qy // 4) for qx in (1, 3) for qy in (1, 3)}
        print("card from (%d, %d) to (%d, %d); background in its quarters: %s" % (x0, y0, x1, y1, quarters))
        c.expect(quarters == {(1, 1): True, (3, 3): True, (3, 1): False, (1, 3): False},
                 "holes: the background shows through the two black squares only (%s)" % quarters)
    _, status, faded = scene_run(a, viewers, "opacity-graded-fade.ase", ["--background", "1,1,1"], "fade.png",
                                 files=[media("fade-mask.png")])
    w, h = faded.width, faded.height
    row = faded.rgb[(h // 2) * w * 3:(h // 2 + 1) * w * 3]
    blues = [row[3 * x + 2] for x in range(w)]
    drawn = [x for x in range(w) if min(row[3 * x:3 * x + 3]) < 250]
    c.expect(status == 0 and bool(drawn), "fade: picture written, the card drawn")
    if drawn:
        # A tenth in from each side: the very edges blend with the other
        # side's texels, the texture repeating as the modelling tool's does.
        x0, x1 = min(drawn), max(drawn)
        left, right = x0 + (x1 - x0) // 10, x1 - (x1 - x0) // 10
        middle = blues[(left + right) // 2]
        print("fade: red, blue %d, %d at the left, blue %d in the middle, %d at the right"
              % (row[3 * left], blues[left], middle, blues[right]))
        c.expect(row[3 * left] > 200 and blues[left] + 60 < middle < blues[right] - 20,
                 "fade: yellow at the left, the white background more and more to the right (%d < %d < %d)"
                 % (blues[left], middle, blues[right]))

    # A sign glowing through a four-colour map, beside a grey panel whose
    # highlight fades through a specular-level map, both facing the camera
    # and its light.
    fixture = "glow-map-sign-and-glossy-fade-panel.ase"
    files = [media("checker.bmp"), media("neon-quadrants.png"), media("fade-mask.png")]
    _, status_lit, lit = scene_run(a, viewers, fixture, [], "maps.png", files=files)
    _, status_flat, flat = scene_run(a, viewers, fixture, ["--unlit"], "maps-unlit.png", files=files)
    c.expect(status_lit == 0 and status_flat == 0, "glow and level maps: pictures written")
    w, h = lit.width, lit.height
    row = lambda image: image.rgb[(h // 2) * w * 3:(h // 2 + 1) * w * 3]
    # Lit, the sign's pixels take the glow's colours over the checker's browns.
    lit_hues, flat_hues = hue_counts(lit), hue_counts(flat)
    print("glow map: hues lit %s, unlit %s" % (lit_hues, flat_hues))
    glow_row = [tuple(row(lit)[3 * x:3 * x + 3]) for x in range(w // 2)]
    pinkish = sum(1 for r, g, b in glow_row if r > 180 and b > 120 and g < r - 40)
    c.expect(pinkish > 10 and lit_hues["yellow"] > flat_hues["yellow"] + 1000,
             "glow map: the sign glows pink and yellow where its map is, lit only (%d pink in the middle row; "
             "%d yellow lit, %d unlit)" % (pinkish, lit_hues["yellow"], flat_hues["yellow"]))
    panel = [sum(row(lit)[3 * x:3 * x + 3]) for x in range(w // 2, w) if max(row(lit)[3 * x:3 * x + 3]) > LIT]
    if panel:
        tenth = max(1, len(panel) // 10)
        left, right = sum(panel[:tenth]) / tenth, sum(panel[-tenth:]) / tenth
        print("level map: the panel's left tenth %.0f, right tenth %.0f (sum of R, G, B)" % (left, right))
        c.expect(left > right + 90, "level map: the highlight fades across the panel (%.0f > %.0f + 90)" % (left, right))
    else:
        c.expect(False, "level map: the panel drawn")

    def glossy(level):
        return ("\t\t*MATERIAL_NAME \"Glossy\"\n\t\t*MATERIAL_DIFFUSE 0.1000\t0.1000\t0.3000\n"
                "\t\t*MATERIAL_SPECULAR 1.0000\t1.0000\t1.0000\n\t\t*MATERIAL_SHINE 0.5000\n"
                "\t\t*MATERIAL_SHINESTRENGTH %s\n" % level)
    whites = {}
    for level in ("0.0000", "1.0000"):
        _, status, image = scene_run(a, viewers, "ball.ase", ["--elevation", "0"], "ball-%s.png" % level,
                                     files=[("ball.ase", ase_scene(glossy(level), [("Ball",) + sphere()]))])
        c.expect(status == 0, "glossy sphere at level %s: picture written" % level)
        whites[level] = Facts(image).white
    print("white pixels of the dark sphere: %s" % whites)
    c.expect(whites["0.0000"] == 0 and whites["1.0000"] > 0.0005,
             "specular: a white highlight only with a specular level (%s)" % whites)


COMMAND_LINE_SCENARIOS["opacity"] = scenario_opacity


# ---- animated scenes: the frame drawn, --frames, --camera, playing in the window ---
# Where a box should land is worked out here from the geometry: the viewer's
# own camera (45 degrees vertical field of view, the framed model 15 units in
# front, its bounding sphere filling 0.9 of the view), or a scene camera's
# place, target and horizontal field of view. The pictures are compared with
# the projected corners, edge by edge.

FIELD_OF_VIEW = 45.0
CAMERA_DISTANCE = 15.0
SCENE_FILL = 0.9


def box_corners(lo, hi, offset=(0.0, 0.0, 0.0)):
    return [(x + offset[0], y + offset[1], z + offset[2]) for x in (lo[0], hi[0]) for y in (lo[1], hi[1])
            for z in (lo[2], hi[2])]


def turned_about_z(points, degrees):
    """Counter-clockwise seen from the file's +Z (right-handed)."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [(x * c - y * s, x * s + y * c, z) for x, y, z in points]


def framing_scale(points):
    """The framing of a scene whose points are centred at the origin: the
    sphere through the farthest fills SCENE_FILL of the vertical field of view
    (the narrower one of a window wider than high)."""
    radius = max(math.sqrt(x * x + y * y + z * z) for x, y, z in points)
    return SCENE_FILL * CAMERA_DISTANCE * math.sin(math.radians(FIELD_OF_VIEW / 2)) / radius


def front_view(points, scale, width, height):
    """Pixels (x right, y down) where the viewer's own camera, level and not
    turned, puts file points of a scene centred at the origin: the file's +X
    to the right, +Z up, looking along +Y."""
    f = height / 2 / math.tan(math.radians(FIELD_OF_VIEW / 2))
    return [(width / 2 + f * scale * x / (CAMERA_DISTANCE + scale * y),
             height / 2 - f * scale * z / (CAMERA_DISTANCE + scale * y)) for x, y, z in points]


def camera_view(points, eye, target, up, hfov_degrees, width, height):
    """Pixels where a camera at eye looking at target, up towards up, with a
    horizontal field of view, puts file points."""
    def sub(a, b):
        return [a[k] - b[k] for k in range(3)]

    def dot(a, b):
        return sum(a[k] * b[k] for k in range(3))

    def cross(a, b):
        return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]

    def unit(a):
        n = math.sqrt(dot(a, a))
        return [x / n for x in a]

    forward = unit(sub(target, eye))
    right = unit(cross(forward, up))
    upward = cross(right, forward)
    f = width / 2 / math.tan(math.radians(hfov_degrees / 2))
    pixels = []
    for p in points:
        d = sub(p, eye)
        depth = dot(d, forward)
        pixels.append((width / 2 + f * dot(d, right) / depth, height / 2 - f * dot(d, upward) / depth))
    return pixels


def pixel_box(pixels):
    """The box (x0, y0, x1, y1) of projected points, as lit_box gives it for
    the convex shape they span."""
    xs, ys = [x for x, _ in pixels], [y for _, y in pixels]
    return (round(min(xs)), round(min(ys)), round(max(xs)), round(max(ys)))


def box_off(seen, expected):
    """The largest distance between an edge of the box seen and the expected one."""
    return max(abs(a - b) for a, b in zip(seen, expected)) if seen else float("inf")


def box_text(box):
    return "x %d..%d, y %d..%d" % (box[0], box[2], box[1], box[3]) if box else "nothing"


# Every edge of a silhouette lands within this many pixels of the projected
# box (measured: 0 on each, frames 0, 15 and 30 of the cube and both ends of
# the hierarchy through its camera).
EDGE_PIXELS = 4
TURNING_CUBE = box_corners((-2, -1, -0.5), (2, 1, 0.5))


def cube_at(frame):
    """anim-turning-cube.ase at a frame: 30 degrees every 10 frames, a right-handed turn about the file's Z."""
    return turned_about_z(TURNING_CUBE, 3.0 * frame)


def swept_box(frames):
    points = [p for frame in frames for p in cube_at(frame)]
    return box_corners([min(p[k] for p in points) for k in range(3)], [max(p[k] for p in points) for k in range(3)])


def scenario_anim_turning(a, c, viewers):
    """anim-turning-cube.ase, a 4 x 2 x 1 box turning a quarter turn about the
    file's Z over frames 0 to 30, drawn at frames 0, 15 and 30 from the
    viewer's level front view (no turn in a picture). Its face towards the
    camera is 4 wide and 1 high at frame 0, 2 wide at frame 30: a
    silhouette about 4 times as wide as high, then about 2 times. Framed
    over every frame, the box it stays in reaches sqrt(5) from the axis (at
    frame 9); framed on frame 0 alone, the box would be drawn half as large
    again. At frame 15 the box has turned 45 degrees, counter-clockwise seen
    from above: its nearest vertical edge is left of the middle (turned the
    other way, the silhouette would be mirrored). Each silhouette's box is
    checked against the projected corners."""
    fixture = os.path.basename(a.model)
    scale = framing_scale(swept_box(range(31)))
    first_only = pixel_box(front_view(cube_at(0), framing_scale(swept_box([0])), WIDTH, HEIGHT))
    mirrored = pixel_box(front_view(turned_about_z(TURNING_CUBE, -45.0), scale, WIDTH, HEIGHT))
    ratios = {}
    for frame in (0, 15, 30):
        v, status, image = scene_run(a, viewers, fixture, ["--frame", str(frame)], "frame%d.png" % frame)
        seen = lit_box(image, 8)
        projected = front_view(cube_at(frame), scale, WIDTH, HEIGHT)
        expected = pixel_box(projected)
        off = box_off(seen, expected)
        ratios[frame] = (seen[2] - seen[0]) / (seen[3] - seen[1]) if seen else 0.0
        print("frame %d: silhouette %s, width / height %.2f; projected %s" % (frame, box_text(seen), ratios[frame],
                                                                            box_text(expected)))
        c.expect(status == 0 and seen is not None, "frame %d: picture written (status %s)" % (frame, status))
        c.expect(off <= EDGE_PIXELS, "frame %d: the silhouette is the projected box's (%s against %s, edges within "
                 "%d pixels)" % (frame, box_text(seen), box_text(expected), EDGE_PIXELS))
        if frame == 0:
            c.expect(box_off(seen, first_only) > 40, "frame 0: framed over every frame, smaller than framed on "
                     "frame 0 alone (%s)" % box_text(first_only))
        if frame == 15:
            c.expect(box_off(seen, mirrored) > 10, "frame 15: turned counter-clockwise seen from above, not "
                     "clockwise (%s)" % box_text(mirrored))
            # The nearest vertical edge is the tallest column of the silhouette;
            # its top is the corner drawn highest.
            near = min(projected, key=lambda p: p[1])[0]
            heights = [silhouette(image.crop(x, 0, x + 1, image.height)) for x in range(seen[0], seen[2])]
            tallest = [seen[0] + i for i, h in enumerate(heights) if h >= max(heights) - 1]
            edge = sum(tallest) / len(tallest)
            c.expect(abs(edge - near) <= 8 and edge < WIDTH / 2 - 40,
                     "frame 15: the nearest edge stands left of the middle (at x %.0f, projected %.0f)" % (edge, near))
    c.expect(abs(ratios[0] - 4) < 0.2 and abs(ratios[30] - 2) < 0.1 and ratios[30] + 0.5 < ratios[15] < ratios[0] - 0.3,
             "width / height of the silhouette: about 4 at frame 0, about 2 at frame 30, between at frame 15 "
             "(%.2f, %.2f, %.2f)" % (ratios[0], ratios[15], ratios[30]))


def fixture_run(a, viewers, fixture, args):
    """The viewer on the fixture (a file beside a.model), copied into a fresh
    folder, run to its end: the viewer, its status and the PNG files it left."""
    v = new_viewer(a, viewers, model=False, texture=False, args=[fixture] + list(args))
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(a.model)), fixture), v.workdir)
    status = v.run_to_end()
    return v, status, sorted(n for n in os.listdir(v.workdir) if n.endswith(".png"))


def scenario_anim_frames(a, c, viewers):
    """--frames A:B:STEP writes one picture per frame, named by the --output
    pattern, in order, one report line each. The turn goes on by 0.5 degree
    a frame between them: each is the picture --frame N --angle N/2 draws
    (measured at 400 x 300: 2210 to 5324 pixels change from one to the next).
    On a still model --frames makes a turntable: each picture the last
    turned half a degree, a small change (measured at 800 x 600: 240 to 640
    pixels of three cubes, the whole scene about 54 000)."""
    fixture = os.path.basename(a.model)
    v, status, files = fixture_run(a, viewers, fixture, SMALL + ["--frames", "0:30:10", "--output", "shot-%02d.png"])
    names = ["shot-%02d.png" % n for n in (0, 10, 20, 30)]
    lines = re.findall(rb"^Picture: .*$", v.stdout(), re.M)
    c.expect(status == 0 and files == names, "--frames 0:30:10: exactly %s written (status %s, %s)"
             % (", ".join(names), status, ", ".join(files)))
    c.expect(lines == [("Picture: %s (400x300)" % n).encode() for n in names],
             "--frames 0:30:10: one report line each, in order (%r)" % lines)
    if files != names:
        return
    shots = [v.picture(n, os.path.splitext(n)[0]) for n in names]
    moved = [changed_pixels(shots[i], shots[i + 1]) for i in range(3)]
    print("--frames 0:30:10: %s pixels change from one picture to the next" % moved)
    c.expect(min(moved) > 1000, "--frames 0:30:10: each picture differs from the one before (> 1000 pixels)")
    for n, shot in zip((0, 10, 20, 30), shots):
        w, s, image = scene_run(a, viewers, fixture, SMALL + ["--frame", str(n), "--angle", str(n / 2)],
                                "single.png")
        same = changed_pixels(shot, image)
        c.expect(s == 0 and same < 50, "shot-%02d.png is frame %d turned %g degrees (%d pixels differ from "
                 "--frame %d --angle %g, < 50)" % (n, n, n / 2, same, n, n / 2))

    still = "three-objects-three-colours.ase"
    v, status, files = fixture_run(a, viewers, still, ["--frames", "0:3", "--output", "turn-%d.png"])
    names = ["turn-%d.png" % n for n in range(4)]
    c.expect(status == 0 and files == names, "still model, --frames 0:3: %s written (%s)" % (", ".join(names), files))
    if files != names:
        return
    turns = [v.picture(n, os.path.splitext(n)[0]) for n in names]
    moved = [changed_pixels(turns[i], turns[i + 1]) for i in range(3)]
    print("still model: %s pixels change from one picture to the next; the scene %d" % (moved, silhouette(turns[0])))
    c.expect(all(50 < m < 3000 for m in moved), "still model: each picture turned a little from the one before "
             "(50 to 3000 pixels change: %s)" % moved)
    w, s, image = scene_run(a, viewers, still, ["--angle", "1.5"], "angle.png")
    same = changed_pixels(turns[3], image)
    c.expect(s == 0 and same < 50, "still model: turn-3.png is the model turned 1.5 degrees (%d pixels differ "
             "from --angle 1.5, < 50)" % same)


HIERARCHY_EYE = (5.0, -30.0, 2.0)


def hue_middle_row(image, hue):
    """The mean row of the pixels hue_counts counts as red or blue."""
    d, w = image.rgb, image.width
    total = count = 0
    for y in range(image.height):
        row = d[y * w * 3:(y + 1) * w * 3]
        for i in range(0, len(row), 3):
            r, g, b = row[i], row[i + 1], row[i + 2]
            if hue == "red" and r > g + 50 and r > b + 50 or hue == "blue" and b > r + 50 and b > g + 50:
                total += y
                count += 1
    return total / max(count, 1)


def hierarchy_at(frame):
    """anim-hierarchy.ase at frame 0 or 20, the ends of its motion: the blue
    parent box and the red child box above it, +10 along X at frame 20."""
    offset = (10.0 * frame / 20, 0.0, 0.0)
    return box_corners((1, -1, -1), (3, 1, 1), offset), box_corners((1.5, -0.5, 2.5), (2.5, 0.5, 3.5), offset)


def scenario_anim_camera(a, c, viewers):
    """--camera Camera01 on anim-hierarchy.ase looks through the scene's target
    camera: from file (5, -30, 2), its Y (the file's Z) up, a 45 degree field
    of view across the width, at its target, which moves from (5, 0, 0) at
    frame 0 to (8, 0, 0) at frame 20 while the boxes move +10 along X. The
    silhouette of both boxes is checked against their projected corners at
    both ends; taken as the vertical field of view the boxes would be drawn
    three quarters as large, a child left behind would stretch the box. The
    model does not turn through a scene camera: --angle changes nothing. An
    unknown camera is a usage error that names the cameras there are."""
    fixture = os.path.basename(a.model)
    v, status, default = scene_run(a, viewers, fixture, [], "default.png")
    c.expect(status == 0, "default view: picture written (status %s)" % status)
    seen_at = {}
    for frame, target in ((0, (5.0, 0.0, 0.0)), (20, (8.0, 0.0, 0.0))):
        v, status, image = scene_run(a, viewers, fixture, ["--camera", "Camera01", "--frame", str(frame)],
                                     "camera%d.png" % frame)
        parent, child = hierarchy_at(frame)
        expected = pixel_box(camera_view(parent + child, HIERARCHY_EYE, target, (0, 0, 1), 45.0, WIDTH, HEIGHT))
        seen = lit_box(image, 8)
        seen_at[frame] = image
        hues = hue_counts(image)
        # The child is above the parent: compare the middle rows of the red and the blue.
        rows = {hue: hue_middle_row(image, hue) for hue in ("red", "blue")}
        print("camera, frame %d: silhouette %s, projected %s; %s; mean row red %.0f, blue %.0f"
              % (frame, box_text(seen), box_text(expected), hues, rows["red"], rows["blue"]))
        c.expect(status == 0 and v.stderr() == b"", "camera, frame %d: picture written, nothing on standard error"
                 % frame)
        c.expect(box_off(seen, expected) <= EDGE_PIXELS, "camera, frame %d: both boxes where the camera sees them "
                 "(%s against %s, edges within %d pixels)" % (frame, box_text(seen), box_text(expected), EDGE_PIXELS))
        c.expect(hues["blue"] > 2000 and hues["red"] > 500 and rows["red"] < rows["blue"] - 50,
                 "camera, frame %d: the blue box and the red box above it show (%d and %d pixels)"
                 % (frame, hues["blue"], hues["red"]))
    moved = silhouette_moved(default, seen_at[0])
    print("default view against the camera's: %d pixels of the silhouette differ" % moved)
    c.expect(moved > 1000, "the camera's view is not the default view (%d pixels of the silhouette differ, > 1000)"
             % moved)
    v, status, turned = scene_run(a, viewers, fixture, ["--camera", "Camera01", "--angle", "90"], "turned.png")
    same = changed_pixels(seen_at[0], turned)
    c.expect(status == 0 and same < 50, "--angle 90 through the camera: the same picture (%d pixels differ, < 50)"
             % same)
    v, status, files = fixture_run(a, viewers, fixture, ["--camera", "Nope", "--output", "x.png"])
    message = b'aseviewer: --camera Nope: %s has no camera of that name (it has "Camera01")\n' % fixture.encode()
    c.expect(status == 2 and v.stderr() == message and files == [],
             "unknown camera: status 2, one line that names the cameras, no picture (%s, %r)" % (status, v.stderr()))


def settle(v, label, timeout=KEY_TIMEOUT):
    """Screenshots 0.7 s apart until two agree (the frame in flight when a key
    came may still land on a busy machine): the pixels that changed between
    the last two, and the last."""
    deadline = time.monotonic() + timeout
    before = v.screenshot(label)
    while True:
        time.sleep(0.7)
        after = v.screenshot(label)
        idle = changed_pixels(before, after)
        if idle < 50 or time.monotonic() > deadline:
            return idle, after
        before = after


def key_changes(v, key, before, label, enough=100):
    """Presses key and takes screenshots until the picture moved from before:
    the picture, and how many pixels changed."""
    v.key(key)
    moved, _ = changed_until(v, before, label, enough)
    return v.shots[label], moved


# A frame or two of the turning cube (3 or 6 degrees) change at most 2556
# and 4904 pixels (measured over all 31 frames at six view angles); from the
# last frame round to the first, 8404 or more.
SMALL_STEP_MOST = 6000


def scenario_anim_live(a, c, viewers):
    """The turning cube in the window: it plays (and turns); Space pauses both,
    the picture stays; period steps on, comma back, each a small change, and
    the picture stays paused; period then comma comes back to the same
    picture; Space plays again, and period while it plays pauses it. Where
    the pause fell is not known: of a step on and a step back from one frame,
    one may go round the loop's end, not both, so the smaller of the two is
    held to a small change. That a step is one frame exactly is checked
    through a scene camera (scenario_anim_camera_live), where no turn blurs
    which frame is shown."""
    v = new_viewer(a, viewers, texture=False, args=["statue.ase"])
    v.start()
    v.first_frame()
    playing, took = changed_until(v, v.shots["first-frame"], "playing", 2000)
    print("playing: %d pixels changed in %.1f s" % (playing, took))
    c.expect(playing > 2000, "playing: the picture changes (%d pixels, > 2000)" % playing)
    v.key("space")
    time.sleep(0.3)
    idle, paused = settle(v, "paused")
    print("Space: %d pixels changed in 0.7 s" % idle)
    c.expect(idle < 50, "Space: the animation and the turn stop (%d pixels change in 0.7 s, < 50)" % idle)
    stepped, first = key_changes(v, "period", paused, "period")
    time.sleep(0.7)
    held = changed_pixels(stepped, v.screenshot("period-later"))
    on, forward = key_changes(v, "period", stepped, "period-again")
    back, returned = key_changes(v, "comma", on, "comma")
    same = changed_pixels(stepped, back)
    _, backward = key_changes(v, "comma", back, "comma-again")
    print("period: %d pixels changed, then %d in 0.7 s; period again %d; comma: %d from the picture after the first "
          "period; comma again %d" % (first, held, forward, same, backward))
    c.expect(first > 100, "period: the picture moves on (%d pixels change, > 100)" % first)
    c.expect(held < 50, "period: paused after the step (%d pixels change in 0.7 s, < 50)" % held)
    c.expect(forward > 100 and backward > 100 and min(forward, backward) < SMALL_STEP_MOST,
             "period and comma: each a small step (%d pixels change on, %d back; the smaller < %d)"
             % (forward, backward, SMALL_STEP_MOST))
    c.expect(returned > 100 and same < 50, "period then comma: back to the same picture (%d pixels differ, < 50)"
             % same)
    v.key("space")
    again, _ = changed_until(v, v.shots["comma-again"], "resumed", 2000)
    c.expect(again > 2000, "Space again: it plays on (%d pixels changed, > 2000)" % again)
    v.key("period")
    time.sleep(0.3)
    idle, _ = settle(v, "stepped-while-playing")
    c.expect(idle < 50, "period while playing: paused (%d pixels change in 0.7 s, < 50)" % idle)
    v.key("Escape")
    expect_quit(v, c, "Escape")


def scenario_anim_camera_live(a, c, viewers):
    """anim-hierarchy.ase through Camera01 in a 400 x 300 window: the view does
    not turn, so what changes is the animation alone, and each frame has a
    picture of its own: --frames 0:20 draws them all. Playing, the boxes
    move; Space holds them, where the camera sees them at some frame between
    the ends of the motion (the silhouette's top and bottom as at both ends,
    its left side between). Period shows a whole frame K, one of the 21
    pictures; period again K + 1 (after the last frame, the first), comma K,
    comma again K - 1 (before the first, the last)."""
    fixture = os.path.basename(a.model)
    size = ["--size", "400x300"]
    width, height = 400, 300
    r, status, files = fixture_run(a, viewers, fixture, size + ["--camera", "Camera01", "--frames", "0:20",
                                                               "--output", "frame-%02d.png"])
    c.expect(status == 0 and len(files) == 21, "--frames 0:20 through the camera: 21 pictures (%d)" % len(files))
    if len(files) != 21:
        return
    frames = []
    for name in files:
        with open(os.path.join(r.workdir, name), "rb") as f:
            image = Image.from_png(f.read())
        frames.append((image, lit_box(image, 8)))

    def which_frame(image):
        """The frame whose picture this is, by the silhouette's box, checked pixel by pixel; or None."""
        box = lit_box(image, 8)
        k = min(range(len(frames)), key=lambda i: box_off(box, frames[i][1]))
        differ = changed_pixels(image, frames[k][0])
        return (k if differ < 50 else None), k, differ

    v = new_viewer(a, viewers, texture=False, args=["statue.ase", "--camera", "Camera01"] + size)
    v.start()
    v.first_frame()
    playing, took = changed_until(v, v.shots["first-frame"], "playing", 300)
    print("playing: %d pixels changed in %.1f s" % (playing, took))
    c.expect(playing > 300, "playing: the boxes move (%d pixels changed, > 300)" % playing)
    v.key("space")
    time.sleep(0.3)
    idle, paused = settle(v, "paused")
    print("Space: %d pixels changed in 0.7 s" % idle)
    c.expect(idle < 50, "Space: the animation stops (%d pixels change in 0.7 s, < 50)" % idle)
    seen = lit_box(paused, 8)
    ends = [pixel_box(camera_view(sum(hierarchy_at(frame), []), HIERARCHY_EYE, target, (0, 0, 1), 45.0, width, height))
            for frame, target in ((0, (5.0, 0.0, 0.0)), (20, (8.0, 0.0, 0.0)))]
    print("paused: silhouette %s; at the ends %s and %s" % (box_text(seen), box_text(ends[0]), box_text(ends[1])))
    c.expect(seen is not None and all(abs(seen[k] - e[k]) <= EDGE_PIXELS for k in (1, 3) for e in ends)
             and ends[0][0] - EDGE_PIXELS <= seen[0] <= ends[1][0] + EDGE_PIXELS,
             "paused: the boxes where the camera sees them (%s)" % box_text(seen))
    before, shown = paused, []
    for key in ("period", "period", "comma", "comma"):
        before, moved = key_changes(v, key, before, "%d-%s" % (len(shown), key), 20)
        shown.append(which_frame(before))
    print("frames shown after period, period, comma, comma: %s (closest picture, pixels differing)"
          % ", ".join("%s (%d, %d)" % s for s in shown))
    k = shown[0][0]
    c.expect(all(s[0] is not None for s in shown), "period and comma: each shows a whole frame, one of the "
             "--frames pictures (< 50 pixels differ: %s)" % [s[2] for s in shown])
    if k is not None:
        on, back = (k + 1) % 21, (k - 1) % 21
        c.expect([s[0] for s in shown] == [k, on, k, back], "period, period, comma, comma: frames %d, %d, %d, %d "
                 "(%s)" % (k, on, k, back, ", ".join(str(s[0]) for s in shown)))
    v.key("Escape")
    expect_quit(v, c, "Escape")


COMMAND_LINE_SCENARIOS.update({
    "anim-turning": scenario_anim_turning,
    "anim-frames": scenario_anim_frames,
    "anim-camera": scenario_anim_camera,
    "anim-live": scenario_anim_live,
    "anim-camera-live": scenario_anim_camera_live,
})


SCENARIOS = {
    "report": scenario_report,
    "textured": scenario_textured,
    "wireframe": scenario_wireframe,
    "wireframe-sparse": scenario_wireframe_sparse,
    "plain-lit": scenario_plain,
    "plain-unlit": scenario_unlit,
    "escape": scenario_escape,
    "close": scenario_close,
    "no-texture": scenario_no_texture,
    "no-model": scenario_no_model,
}


def run_scenario(args):
    checks = Checks()
    error = None
    if args.artifacts:
        # Only the last run's evidence.
        shutil.rmtree(args.artifacts, ignore_errors=True)
    viewers = []
    try:
        if args.scenario in COMMAND_LINE_SCENARIOS:
            COMMAND_LINE_SCENARIOS[args.scenario](args, checks, viewers)
        else:
            model = None if args.no_model else (args.model or os.path.join(args.sample, "statue.ase"))
            viewers.append(Viewer(args.exe, args.sample, model=model, texture=not args.no_texture,
                                  close_window=args.close_window))
            viewers[0].start()
            SCENARIOS[args.scenario](viewers[0], checks)
    except Failure as e:
        error = str(e)
        print("FAIL  " + error)
    finally:
        for v in viewers:
            v.stop()
    if error is None and not checks.failed:
        for v in viewers:
            v.cleanup()
        return 0
    for i, v in enumerate(viewers):
        keep = os.path.join(args.artifacts, "run-%d" % i) if args.artifacts and len(viewers) > 1 else args.artifacts
        keep_evidence(v, keep)
    print("---- %d check(s) failed" % (len(checks.failed) + (error is not None)))
    return 1


def keep_evidence(v, artifacts):
    """Keeps what shows the fault: the screenshots and the program's output."""
    keep = artifacts or v.workdir
    os.makedirs(keep, exist_ok=True)
    for i, (label, image) in enumerate(v.shots.items()):
        path = os.path.join(keep, "%02d-%s.png" % (i, label))
        image.save_png(path)
        print("screenshot: " + path)
    if v.proc is None:
        return
    for name in ("stdout.txt", "stderr.txt"):
        if keep != v.workdir:
            shutil.copy(os.path.join(v.workdir, name), keep)
    print("---- stdout of the viewer (%s) ----" % os.path.join(keep, "stdout.txt"))
    sys.stdout.flush()
    sys.stdout.buffer.write(tail(v.stdout()))
    err = v.stderr()
    if err:
        print("---- stderr ----")
        sys.stdout.flush()
        sys.stdout.buffer.write(tail(err))
    if keep != v.workdir:
        v.cleanup()


def tail(data, lines=60):
    # The loader's report of a large model is long; its start and end tell most.
    parts = data.split(b"\n")
    if len(parts) > 2 * lines:
        parts = parts[:lines] + [b"[... %d lines ...]" % (len(parts) - 2 * lines)] + parts[-lines:]
    return b"\n".join(parts) + b"\n"


# ---- screenshots of every mode, for a person to look at -------------------------


def run_screenshots(args):
    os.makedirs(args.screenshots, exist_ok=True)
    v = Viewer(args.exe, args.sample, model=os.path.join(args.sample, "statue.ase"))
    steps = [("textured", None), ("wireframe", "r"), ("plain-white", "r"), ("plain-white-unlit", "l")]
    fps_by_mode = []
    try:
        v.start()
        v.first_frame()
        for name, key in steps:
            if key:
                v.key(key)
            before = len(FPS_LINE.findall(v.stdout()))
            time.sleep(args.seconds)
            image = v.screenshot(name)
            path = os.path.join(args.screenshots, name + ".png")
            image.save_png(path)
            # The first line after a switch mixes two modes; leave it out.
            lines = [l.decode() for l in FPS_LINE.findall(v.stdout())[before + 1:]]
            fps_by_mode.append((name, lines))
            print("%-18s %s" % (name, path))
        v.key("Escape")
        status, _ = v.wait_exit(3)
    finally:
        v.stop()
        v.cleanup()
    print()
    for name, lines in fps_by_mode:
        print("%-18s %s" % (name, ", ".join(lines) or "(no fps line)"))
    print("exit status: %s" % status)
    return 0 if status == 0 else 1


def main():
    global VIEWER_PRELOAD, QUIT_DEADLINE
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--exe", required=True, help="the built aseviewer")
    parser.add_argument("--sample", required=True, help="directory with statue.ase and media/")
    parser.add_argument("--scenario", choices=sorted(list(SCENARIOS) + list(COMMAND_LINE_SCENARIOS)))
    parser.add_argument("--model", help="model to copy as statue.ase (default: the sample's)")
    parser.add_argument("--no-model", action="store_true", help="no statue.ase in the working directory")
    parser.add_argument("--no-texture", action="store_true", help="no media/ in the working directory")
    parser.add_argument("--close-window", help="the close_window helper")
    parser.add_argument("--make-torus", help="bench/make_torus, for a model larger than the fixtures")
    parser.add_argument("--artifacts", help="where to keep screenshots when a check fails")
    parser.add_argument("--screenshots", help="save one PNG per render mode here instead of testing")
    parser.add_argument("--seconds", type=float, default=4.0, help="time per mode with --screenshots")
    parser.add_argument("--viewer-preload", help="libraries for LD_PRELOAD in the viewer, joined by colons "
                        "(the frame pacer; in the sanitized build, the GL driver too)")
    parser.add_argument("--quit-deadline", type=float, default=QUIT_DEADLINE,
                        help="seconds from Escape or a close request to the end of the process")
    args = parser.parse_args()
    if bool(args.scenario) == bool(args.screenshots):
        parser.error("give either --scenario or --screenshots")

    VIEWER_PRELOAD, QUIT_DEADLINE = args.viewer_preload, args.quit_deadline
    try:
        with PrivateDisplay():
            status = run_screenshots(args) if args.screenshots else run_scenario(args)
    except Failure as e:
        print("FAIL  " + str(e))
        status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()
