#!/usr/bin/env python3
"""Bad inputs through the real programs: each case with the status and the
message it must give, and no crash, hang or sanitizer report.

    bad_inputs.py --aseinfo EXE --viewer EXE --data DIR --group models|truncations|textures

models: bad model files through aseinfo and through `aseviewer --output`.
truncations: every cut of the example file (each byte offset) through aseinfo.
textures: images of every kind on a flat quad facing the camera, drawn
unlit in mode 0 by the real viewer: each image that loads shows its own
colours the right way round (left half red, right half green).

Large inputs (a 10 MB token, 100,000 braces, a 4096 x 4096 image) are made
here, never committed. The groups that run the viewer have a virtual display
of their own (as drive.py runs do); truncations needs none, and gives aseinfo
its cuts a few hundred at a time. Python stdlib only.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive  # noqa: E402  (its PNG decoder and display handling)

# Any of these on standard error is a sanitizer's report.
SANITIZER_MARKS = (b"AddressSanitizer", b"LeakSanitizer", b"UndefinedBehaviorSanitizer", b"runtime error:")
# Loads of these small files end in well under a second; a hang is caught here.
TIMEOUT = 60


class Run:
    def __init__(self, status, out, err):
        self.status, self.out, self.err = status, out, err


def run(argv, cwd, env=None):
    try:
        p = subprocess.run(argv, cwd=cwd, capture_output=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL, env=env)
    except subprocess.TimeoutExpired:
        return Run("hang", b"", b"")
    return Run(p.returncode, p.stdout, p.stderr)


def run_viewer(exe, args, cwd):
    """`aseviewer --output shot.png ...`, tried again when the display drops
    the connection (the display's fault, as in drive.py)."""
    argv = [exe, "--size", "200x150", "--output", "shot.png"] + args
    for _ in range(3):
        r = run(argv, cwd, drive.viewer_env())
        if not (r.status == 2 and r.out.startswith(b"Couldn't INIT VIDEO")):
            return r
    return r


class Checks:
    def __init__(self):
        self.failed = 0

    def expect(self, ok, what):
        print("%s  %s" % ("ok  " if ok else "FAIL", what))
        self.failed += not ok

    def clean(self, r, who):
        """No crash, hang or sanitizer report."""
        report = [m.decode() for m in SANITIZER_MARKS if m in r.err]
        self.expect(r.status != "hang" and isinstance(r.status, int) and 0 <= r.status < 128 and not report,
                    "%s: ends by itself, no crash, no sanitizer report (status %s%s)"
                    % (who, r.status, "; " + ", ".join(report) if report else ""))
        if report:
            sys.stdout.buffer.write(r.err[-4000:] + b"\n")


# ---- bad models ------------------------------------------------------------------

def example(data):
    with open(os.path.join(data, "example.ase"), "rb") as f:
        return f.read()


def every_number(text, value):
    """The example with every numeric token replaced by value."""
    out = []
    for token in text.split(b" "):
        parts = token.split(b"\n")
        parts = [value if p.replace(b".", b"", 1).lstrip(b"-").isdigit() else p for p in parts]
        out.append(b"\n".join(parts))
    return b" ".join(out)


def model_cases(data):
    """(name, how to lay out model.ase, aseinfo's status, a line aseinfo must
    print, the viewer's status, a line the viewer must print). Lines are looked
    for in standard output and standard error together."""
    ex = example(data)
    rng = random.Random(9)
    nothing = b"Warning: no object or face found, so the viewer has nothing to show\n"
    not_ase = b"aseinfo: model.ase: " + NOT_ASE + b"\n"
    view_not_ase = b"aseviewer: model.ase: " + NOT_ASE + b"\n"
    mismatch = b"!!! Erreur dans le fichier\n"
    no_arguments = b"Warning: run without arguments (`aseviewer` with this file as ./statue.ase), "
    picture = b"Picture: shot.png (200x150)\n"
    face = (b"*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 3 *MESH_NUMFACES 1 *MESH_VERTEX_LIST {\n"
            b"*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 0 1 0\n}\n*MESH_FACE_LIST {\n")
    return [
        ("missing file", None, 2, b"aseinfo: cannot open model.ase: No such file or directory\n",
         2, b"aseviewer: cannot open model.ase: No such file or directory\n"),
        ("a directory", "dir", 2, b"aseinfo: cannot open model.ase: a folder with no model file (.ase, .asc or .ask)\n",
         2, b"aseviewer: cannot open model.ase: a folder with no model file (.ase, .asc or .ask)\n"),
        ("a FIFO with no writer", "fifo", 2, b"aseinfo: cannot open model.ase: not a regular file\n",
         2, b"aseviewer: cannot open model.ase: not a regular file\n"),
        ("an endless device (/dev/zero)", "devzero", 2, b"aseinfo: cannot open model.ase: not a regular file\n",
         2, b"aseviewer: cannot open model.ase: not a regular file\n"),
        ("an empty file", b"", 2, not_ase, 2, view_not_ase),
        ("binary garbage", bytes(rng.randrange(256) for _ in range(4096)), 2, not_ase, 2, view_not_ase),
        ("UTF-16 with its byte-order mark", b"\xff\xfe" + ex.decode("latin-1").encode("utf-16-le"), 0,
         b"Faces: 1\n", 0, picture),
        ("UTF-16 without a byte-order mark", ex.decode("latin-1").encode("utf-16-be"), 2,
         b"aseinfo: model.ase: it looks like UTF-16 without a byte-order mark; save it as 8-bit text or as UTF-16 "
         b"with its byte-order mark\n", 2, view_not_ase),
        ("huge declared counts", ex.replace(b"*MESH_NUMVERTEX 3", b"*MESH_NUMVERTEX 2147483647")
         .replace(b"*MESH_NUMFACES 1", b"*MESH_NUMFACES 2147483647"), 1, mismatch, 0, picture),
        ("a token of 10 MB", ex.replace(b'"stone"', b'"' + b"x" * (10 << 20) + b'"'), 0,
         b"Faces: 1\n", 0, picture),
        # As a stream reads them: 1e999 fails the read (the counts then do
        # not match), nan fails it too but before any count, -0 is a zero
        # count, 99999999999 is stored as the largest int.
        # A named model is drawn from the scene reader, which keeps what the
        # lists hold where the exact reader stops at a count that does not match.
        ("numbers 1e999", every_number(ex, b"1e999"), 1, mismatch, 0, picture),
        ("numbers nan", every_number(ex, b"nan"), 0,
         b"Warning: no object has a face, so the viewer has nothing to show\n", 0, picture),
        ("numbers -0", every_number(ex, b"-0"), 1, mismatch, 0, picture),
        ("numbers 99999999999", every_number(ex, b"99999999999"), 0,
         b"the viewer reads 0 of object 1's vertices (*MESH_NUMVERTEX says 2147483647, the vertex list holds 3)\n",
         0, picture),
        ("100,000 { tokens", b"{ " * 100000, 2, not_ase, 2, view_not_ase),
        ("a model with no object", b"*3DSMAX_ASCIIEXPORT 200\n" + b"{ " * 100000, 0, nothing, 0, picture),
        ("corners 2147483647 and -2147483648",
         face + b"*MESH_FACE 0: A: 2147483647 B: -2147483648 C: 2\n} } }\n", 0,
         no_arguments + b"2 face corners of object 1 name no vertex\n", 0, picture),
        ("a face block with no closing }", face + b"*MESH_FACE 0: A: 0 B: 1 C: 2\n", 0, b"Faces: 1\n", 0, picture),
        ("*MATERIAL_REF -5", ex.replace(b"*MATERIAL_REF 0", b"*MATERIAL_REF -5"), 0,
         b"Warning: object \"\": *MATERIAL_REF -5 names no material; drawn in its wireframe colour\n", 0, picture),
    ]


def lay_out(where, content):
    path = os.path.join(where, "model.ase")
    if content == "dir":
        os.mkdir(path)
    elif content == "fifo":
        os.mkfifo(path)
    elif content == "devzero":
        os.symlink("/dev/zero", path)
    elif content is not None:
        with open(path, "wb") as f:
            f.write(content)


def group_models(a, c):
    for name, content, info_status, info_line, view_status, view_line in model_cases(a.data):
        print("-- %s" % name)
        where = tempfile.mkdtemp(prefix="bad-model-")
        try:
            lay_out(where, content)
            r = run([a.aseinfo, "model.ase"], where)
            c.clean(r, "aseinfo")
            c.expect(r.status == info_status, "aseinfo: exit status %s (%s)" % (info_status, r.status))
            c.expect(info_line in r.out + r.err, "aseinfo says %r" % info_line.decode(errors="replace"))
            r = run_viewer(a.viewer, ["model.ase"], where)
            c.clean(r, "aseviewer")
            c.expect(r.status == view_status, "aseviewer: exit status %s (%s)" % (view_status, r.status))
            c.expect(view_line in r.out + r.err, "aseviewer says %r" % view_line.decode(errors="replace"))
            # Nothing the viewer refuses may open a window.
            if view_status == 2:
                c.expect(r.out == b"", "aseviewer: nothing on standard output, no window")
        finally:
            shutil.rmtree(where, ignore_errors=True)


# A load ends with the verdict; a count mismatch has the loader's error line
# and aseinfo's line naming the block before its summary.
WHOLE = re.compile(rb"\n(No problems found|1 warning|[0-9]+ warnings)\n\Z")
STOPPED = re.compile(rb"\n!!! Erreur dans le fichier\naseinfo: the [^\n]*\n\n== aseinfo summary\n")
# What aseinfo says on standard error of a file that is not a model.
NOT_ASE = b"not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model"
REFUSED = re.compile(rb"^aseinfo: (cut-[0-9]{4}\.ase): " + re.escape(NOT_ASE) + rb"\n", re.M)
# Each file's report starts with the reader's first line, which names it.
REPORT_START = re.compile(rb"^\*\*\* Init mesh from ASE file (cut-[0-9]{4}\.ase)\n", re.M)


def verdict(report):
    """The status a report says: 1 stopped on its counts, 0 loaded, None neither."""
    if not WHOLE.search(report):
        return None
    return 1 if STOPPED.search(report) else 0


def group_truncations(a, c):
    """Every cut through aseinfo, a few hundred files a run (each file's
    check in a process of its own, forked), the output split at each
    report's first line. The cuts that stop on their counts, and one in 50 of
    the rest, then run alone: the same report, and the exit status and
    sanitizer's leak check of a run of their own. The cuts that hold no
    whole keyword yet are no model: refused (status 2), with no report and
    one line on standard error each."""
    ex = example(a.data)
    where = tempfile.mkdtemp(prefix="bad-cut-")
    failed_before = c.failed
    names = ["cut-%04d.ase" % n for n in range(len(ex) + 1)]
    # The example opens with this keyword: any cut that holds all of it is a model.
    first_keyword = len(b"*MATERIAL_LIST")
    assert ex.startswith(b"*MATERIAL_LIST")
    reports, statuses, refused = {}, [], set()

    def batch(part):
        r = run([a.aseinfo] + part, where)
        c.clean(r, "aseinfo on %s to %s" % (part[0], part[-1]))
        said = [m.group(1).decode() for m in REFUSED.finditer(r.err)]
        c.expect(REFUSED.sub(b"", r.err) == b"" and said == [n for n in part if n in short],
                 "aseinfo on %s to %s: on standard error only the cuts that are no model, in turn: %r"
                 % (part[0], part[-1], r.err[-300:]))
        refused.update(said)
        starts = list(REPORT_START.finditer(r.out))
        c.expect([m.group(1).decode() for m in starts] == [n for n in part if n not in short]
                 and (not starts or starts[0].start() == 0),
                 "aseinfo on %s to %s: one report a file that is a model, in turn" % (part[0], part[-1]))
        for m, after in zip(starts, starts[1:] + [None]):
            reports[m.group(1).decode()] = r.out[m.start():after.start() if after else len(r.out)]
        # The run's status is its worst file's.
        worst = max([verdict(reports[name]) or 0 for name in part if name in reports] +
                    [2 for name in part if name in said], default=0)
        c.expect(r.status == worst, "aseinfo on %s to %s: exit status %s (%s)" % (part[0], part[-1], worst, r.status))

    short = set(names[:first_keyword])
    try:
        for n, name in enumerate(names):
            with open(os.path.join(where, name), "wb") as f:
                f.write(ex[:n])
        # Four runs side by side: each mostly waits for its forks.
        size = (len(names) + 3) // 4
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            list(pool.map(batch, [names[i:i + size] for i in range(0, len(names), size)]))
        statuses = [2 if name in refused else verdict(reports.get(name, b"")) for name in names]
        for n, status in enumerate(statuses):
            if status is None:
                c.expect(False, "cut at byte %d: neither a verdict nor a count's error at its end: %r"
                         % (n, reports.get(names[n], b"")[-300:]))

        def alone(n):
            return n, run([a.aseinfo, names[n]], where)
        chosen = [n for n, status in enumerate(statuses) if n % 50 == 0 or status != 0]
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for n, r in pool.map(alone, chosen):
                report = any(m in r.err for m in SANITIZER_MARKS)
                same = r.out == reports.get(names[n], b"")
                said = b"aseinfo: %s: %s\n" % (names[n].encode(), NOT_ASE) if statuses[n] == 2 else b""
                if report or r.err != said or r.status != statuses[n] or not same:
                    c.expect(False, "cut at byte %d alone: status %s, %r%s" % (
                        n, r.status, (r.out + r.err)[-300:], "" if same else " (not the report it had among the others)"))
    finally:
        shutil.rmtree(where, ignore_errors=True)
    c.expect(c.failed == failed_before,
             "every cut of the %d-byte example loads (status 0), stops on its counts (status 1) or, holding no whole "
             "keyword, is refused (status 2, %d of them), with nothing else on standard error, and those that stop "
             "(%d of them) or are refused and one in 50 of the rest give the same alone"
             % (len(ex), statuses.count(2), statuses.count(1)))


# ---- textures ---------------------------------------------------------------------

RED, GREEN = (230, 20, 20), (20, 230, 20)


def halves(w, h):
    """Rows top first, pixels (r, g, b): the left half red, the right half green.
    The rows are one list, which the writers below encode once."""
    return [[RED if x < w / 2 else GREEN for x in range(w)]] * h


def once(encode, rows):
    """Each row's bytes, a row repeated (the same list) encoded once: a
    4096 x 4096 image is written in a moment."""
    done = {}
    for row in rows:
        if id(row) not in done:
            done[id(row)] = encode(row)
        yield done[id(row)]


def bmp(w, h, bits, rows):
    """An uncompressed BMP: 24-bit (blue-green-red), 16-bit (5-5-5) or 8-bit with a palette."""
    palette = b""
    if bits == 8:
        colours = sorted({p for row in rows for p in row})
        index = {p: i for i, p in enumerate(colours)}
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    pixel_bytes = {24: 3, 16: 2, 8: 1}[bits]
    stride = (w * pixel_bytes + 3) & ~3
    def encode(row):
        line = bytearray()
        for r, g, b in row:
            if bits == 24:
                line += bytes((b, g, r))
            elif bits == 16:
                line += struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
            else:
                line.append(index[(r, g, b)])
        return bytes(line + b"\0" * (stride - len(line)))
    body = b"".join(once(encode, rows[::-1]))  # bottom row first
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(body), 2835, 2835, len(palette) // 4, 0)
    return header + info + palette + bytes(body)


def png(w, h, kind, rows):
    """A PNG: kind 'rgb', 'rgba' or 'gray' (grey level = the pixel's red)."""
    colour_type = {"rgb": 2, "rgba": 6, "gray": 0}[kind]
    def encode(row):
        return b"\0" + b"".join(bytes((r, g, b)) if kind == "rgb" else bytes((r, g, b, 255)) if kind == "rgba"
                                 else bytes((r,)) for r, g, b in row)
    raw = b"".join(once(encode, rows))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def grey_halves(w, h):
    return [[(40, 40, 40) if x < w / 2 else (220, 220, 220) for x in range(w)]] * h


def texture_cases():
    """(name, bitmap name in the model, image bytes or None, what the picture
    must show: 'halves' red then green, 'stacked' red and green at the two
    ends, 'red', 'grey' dark then light, or
    'untextured' with the report's "Couldn't load texture" line)."""
    big = 4096
    # Above any GL_MAX_TEXTURE_SIZE Mesa gives (16384 for llvmpipe).
    wide = 16400
    return [
        ("missing texture", "quad.bmp", None, "untextured"),
        ("8-bit palette BMP", "quad.bmp", bmp(8, 4, 8, halves(8, 4)), "halves"),
        ("16-bit BMP", "quad.bmp", bmp(8, 4, 16, halves(8, 4)), "halves"),
        ("24-bit BMP (blue-green-red)", "quad.bmp", bmp(8, 4, 24, halves(8, 4)), "halves"),
        ("32-bit RGBA PNG", "quad.png", png(8, 4, "rgba", halves(8, 4)), "halves"),
        ("grayscale PNG", "quad.png", png(8, 4, "gray", grey_halves(8, 4)), "grey"),
        ("a text file named .bmp", "quad.bmp", b"this is not a picture\n", "untextured"),
        ("1 x 1 image", "quad.bmp", bmp(1, 1, 24, [[RED]]), "red"),
        ("3-pixel-wide image (row padding)", "quad.bmp", bmp(3, 3, 24, [[RED, RED, GREEN]] * 3), "halves"),
        ("4096 x 4096 image", "quad.png", png(big, big, "rgb", halves(big, big)), "halves"),
        # SDL 1.2 makes no surface 16384 or more pixels wide: refused by SDL.
        ("wider than GL_MAX_TEXTURE_SIZE", "quad.bmp", bmp(wide, 2, 24, halves(wide, 2)), "untextured"),
        # Taller it can hold, and gluBuild2DMipmaps halves it until GL takes
        # it. Shown small, such a strip is drawn from a mipmap level one texel
        # wide: its colours are split top and bottom instead.
        ("taller than GL_MAX_TEXTURE_SIZE", "quad.bmp", bmp(4, wide, 24, [[RED] * 4] * (wide // 2) +
                                                             [[GREEN] * 4] * (wide // 2)), "stacked"),
        ("empty bitmap name", "", None, "untextured"),
        ("bitmap path of 1,000 characters", "d/" * 499 + "q.bmp", None, "untextured"),
    ]


def mean(image, x0, x1, y0, y1):
    total, n = [0, 0, 0], 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = 3 * (y * image.width + x)
            for k in range(3):
                total[k] += image.rgb[i + k]
            n += 1
    return tuple(t / max(n, 1) for t in total)


def quad_box(image):
    """The bounding box of the pixels that are not background black."""
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            i = 3 * (y * image.width + x)
            if max(image.rgb[i:i + 3]) > 30:
                xs.append(x)
                ys.append(y)
    return (min(xs), max(xs) + 1, min(ys), max(ys) + 1) if xs else None


def group_textures(a, c):
    with open(os.path.join(a.data, "textured-quad-facing-camera.ase"), "rb") as f:
        quad = f.read()
    for name, bitmap, image, shows in texture_cases():
        print("-- %s" % name)
        where = tempfile.mkdtemp(prefix="bad-texture-")
        try:
            os.mkdir(os.path.join(where, "media"))
            with open(os.path.join(where, "quad.ase"), "wb") as f:
                f.write(quad.replace(b'"quad.bmp"', b'"' + bitmap.encode() + b'"'))
            if image is not None:
                with open(os.path.join(where, "media", bitmap), "wb") as f:
                    f.write(image)
            r = run_viewer(a.viewer, ["--unlit", "--mode", "textured", "quad.ase"], where)
            c.clean(r, "aseviewer")
            c.expect(r.status == 0, "exit status 0 (%s)" % r.status)
            failed = b"Couldn't load texture ./media/" + bitmap.encode() + b": "
            if shows == "untextured" and image is None and bitmap:
                # No file anywhere: nothing is loaded, one line names the places looked.
                c.expect(r.err.count(b'texture "' + bitmap.encode() + b'" not found; looked for ') == 1
                         and b"Texture file:" not in r.out, "standard error says once where the texture was looked for")
            elif shows == "untextured" and image is None:
                c.expect(b"Texture file:" not in r.out and b"texture" not in r.err,
                         "a material without a bitmap is not looked up")
            elif shows == "untextured":
                c.expect(failed in r.out, "the report says the texture could not be loaded")
            else:
                c.expect(b"Texture file: ./media/" + bitmap.encode() + b"\n OK\n" in r.out, "the texture loads")
            if r.status != 0:
                continue
            with open(os.path.join(where, "shot.png"), "rb") as f:
                picture = drive.Image.from_png(f.read())
            box = quad_box(picture)
            c.expect(box is not None, "the quad is drawn")
            if box is None:
                continue
            x0, x1, y0, y1 = box
            w, h = x1 - x0, y1 - y0
            # Away from the middle, where a 3-pixel image blends its texels.
            left = mean(picture, x0 + w // 20, x0 + w // 5, y0 + h // 4, y1 - h // 4)
            right = mean(picture, x1 - w // 5, x1 - w // 20, y0 + h // 4, y1 - h // 4)
            fmt = "left (%.0f, %.0f, %.0f), right (%.0f, %.0f, %.0f)" % (left + right)

            def red(p):
                return p[0] > 150 and p[1] < 80 and p[2] < 80

            def green(p):
                return p[1] > 150 and p[0] < 80 and p[2] < 80
            if shows == "stacked":
                top = mean(picture, x0 + w // 4, x1 - w // 4, y0 + h // 20, y0 + h // 5)
                bottom = mean(picture, x0 + w // 4, x1 - w // 4, y1 - h // 5, y1 - h // 20)
                fmt = "top (%.0f, %.0f, %.0f), bottom (%.0f, %.0f, %.0f)" % (top + bottom)
                # Which end is up follows the model's texture coordinates, not the image's kind.
                c.expect((red(top) and green(bottom)) or (green(top) and red(bottom)),
                         "one end red, the other green: " + fmt)
            elif shows == "halves":
                c.expect(red(left) and green(right), "red stays red on the left, green green on the right: " + fmt)
            elif shows == "red":
                c.expect(red(left) and red(right), "the one red pixel covers the quad: " + fmt)
            elif shows == "grey":
                grey = all(max(p) - min(p) < 10 for p in (left, right))
                c.expect(grey and left[0] < 80 and right[0] > 180, "dark grey left, light grey right: " + fmt)
            else:
                c.expect(min(left) > 200 and min(right) > 200, "drawn plain white without a texture: " + fmt)
        finally:
            shutil.rmtree(where, ignore_errors=True)


def group_verdicts(a, c):
    """One verdict from the three programs on the same bad file: a file that is
    not ASE refused by all with status 2 and the same reason; a file cut short
    read as far as it goes by all, each warning of the open blocks; a count
    that does not match stops the exact reader (aseinfo's status 1, after
    which it still sums up what the scene reader sees) while the viewer and
    the converter show and write what the lists hold, as aseinfo's summary
    counts it."""
    ex = example(a.data)
    cut = ex[:ex.index(b"*MESH_FACE 0:")]  # inside *GEOMOBJECT, *MESH and the face list
    opened = b"the file ends inside 3 open blocks"
    mismatch = ex.replace(b"*MESH_NUMFACES 1", b"*MESH_NUMFACES 2")
    cases = [
        # name, content, {program: (status, line)}
        ("an empty file", b"", 2, 2, 2, b"model.ase: " + NOT_ASE + b"\n"),
        ("a text that is not a model", b"Dear reader,\n*this* is { not } a model.\n", 2, 2, 2,
         b"model.ase: " + NOT_ASE + b"\n"),
        ("binary garbage", bytes(random.Random(3).randrange(256) for _ in range(2048)), 2, 2, 2,
         b"model.ase: " + NOT_ASE + b"\n"),
        ("cut short", cut, 0, 0, 1, opened),
        ("a face count that does not match", mismatch, 1, 0, 0, b""),
    ]
    for name, content, info_status, view_status, convert_status, line in cases:
        print("-- %s" % name)
        where = tempfile.mkdtemp(prefix="verdict-")
        try:
            lay_out(where, content)
            info = run([a.aseinfo, "model.ase"], where)
            view = run_viewer(a.viewer, ["model.ase"], where)
            conv = run([a.aseconvert, "model.ase", "model.glb"], where)
            for who, r, status in (("aseinfo", info, info_status), ("aseviewer", view, view_status),
                                   ("aseconvert", conv, convert_status)):
                c.clean(r, who)
                c.expect(r.status == status, "%s: exit status %s (%s)" % (who, status, r.status))
                if status == 2:
                    c.expect(r.err == who.encode() + b": " + line, "%s refuses it: %r" % (who, r.err[-200:]))
                elif line:
                    c.expect(line in r.out + r.err, "%s warns %r" % (who, line.decode()))
            if name.startswith("a face count"):
                # What aseinfo's summary counts after the reader stops is what the others draw and write.
                c.expect(b"!!! Erreur dans le fichier\n" in info.out and b"Faces: 1\n" in info.out,
                         "aseinfo: the exact reader stops, the summary still counts 1 face")
                c.expect(b"Picture: shot.png" in view.out, "aseviewer: draws it")
                c.expect(b"1 face" in conv.out + conv.err or conv.status == 0, "aseconvert: writes it")
        finally:
            shutil.rmtree(where, ignore_errors=True)


def group_status_line(a, c):
    """The status line of a model with a long name, cut short (so a warning
    stands on the message line above it), in a small window and the default
    one: the text never runs off the window's right edge, and the message
    shows."""
    ex = example(a.data)
    name = "level_07_courtyard_fountain_statue_final_v12_with_a_name_longer_than_any_window.ase"
    band = 24  # a 13-point line and its margins
    for size in ("320x240", "800x600"):
        print("-- %s" % size)
        where = tempfile.mkdtemp(prefix="status-line-")
        try:
            with open(os.path.join(where, name), "wb") as f:
                f.write(ex[:ex.rindex(b"}")])
            argv = [a.viewer, "--size", size, "--status", "--output", "shot.png", name]
            r = run(argv, where, drive.viewer_env())
            c.clean(r, "aseviewer")
            c.expect(r.status == 0, "exit status 0 (%s)" % r.status)
            with open(os.path.join(where, "shot.png"), "rb") as f:
                shot = drive.Image.from_png(f.read())
            w, h = shot.width, shot.height
            lit = lambda x0, y0, x1, y1: drive.silhouette(shot.crop(x0, y0, x1, y1), drive.LIT)
            c.expect(lit(0, h - band, w // 2, h) > 100, "the status line has text (%d lit pixels)"
                     % lit(0, h - band, w // 2, h))
            c.expect(lit(w - 3, h - band, w, h) == 0, "the status line ends inside the window (%d lit pixels at "
                     "its right edge)" % lit(w - 3, h - band, w, h))
            c.expect(lit(0, h - 2 * band, w, h - band) > 50, "the warning on the line above (%d lit pixels)"
                     % lit(0, h - 2 * band, w, h - band))
            c.expect(lit(w - 3, h - 2 * band, w, h - band) == 0, "the warning ends inside the window")
        finally:
            shutil.rmtree(where, ignore_errors=True)


GROUPS = {"models": group_models, "status_line": group_status_line, "truncations": group_truncations, "textures": group_textures,
          "verdicts": group_verdicts}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--aseinfo", required=True)
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--aseconvert", help="for the verdicts group")
    parser.add_argument("--data", required=True, help="tests/data")
    parser.add_argument("--group", required=True, choices=sorted(GROUPS))
    parser.add_argument("--viewer-preload", help="libraries for LD_PRELOAD in the viewer, joined by colons "
                        "(the frame pacer; in the sanitized build, the GL driver too)")
    a = parser.parse_args()
    a.aseinfo, a.viewer = os.path.abspath(a.aseinfo), os.path.abspath(a.viewer)
    a.aseconvert = a.aseconvert and os.path.abspath(a.aseconvert)
    drive.VIEWER_PRELOAD = a.viewer_preload
    c = Checks()
    try:
        if a.group == "truncations":
            GROUPS[a.group](a, c)
        else:
            with drive.PrivateDisplay():
                GROUPS[a.group](a, c)
    except drive.Failure as e:
        c.expect(False, str(e))
    print("---- %d check(s) failed" % c.failed if c.failed else "---- all checks passed")
    sys.exit(1 if c.failed else 0)


if __name__ == "__main__":
    main()
