#!/usr/bin/env python3
"""A conversion to glTF looks like the model it came from: each model is drawn
by aseviewer from the ASE file and by f3d, another program, from the .glb
that aseconvert makes of it, and the two pictures are compared.

    gltf_look.py --aseconvert EXE --viewer EXE --sample DIR --data DIR --case NAME [--artifacts DIR]

The two programs light, shade and frame differently, so pixels are never
compared. Each picture is cropped to the box of its model (everything not
black) and sampled on the same grid; what must then agree, as each case
asks (CASES):
  - the silhouettes overlap (intersection over union), the boxes have the
    same shape (width over height), and a figure whose left and right
    differ matches better than it does mirrored;
  - each main colour (the hue classes of drive.py: red, green, blue,
    yellow) covers the same cells, the colours lie in the same order from
    left to right, and a grid of cells shows the same colour in each: where
    a texture's quadrants land under the material's mapping;
  - a texture keeps its saturation, and on the statue its detail shows and
    its pattern lies the same way.
Both look at the front: the viewer's first frame, and f3d's own camera,
which looks along -Z with +Y up, the view that the converter's Z-up to Y-up
root turns the front view into. Both pictures and the .glb are kept when a
check fails.

Each run has a virtual display of its own, as drive.py runs do. Python stdlib only.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive  # noqa: E402  (display, PNG decoding, hue classes, the quadrant texture)

SIZE = (800, 600)
# A sample brighter than this on some channel is the model: f3d's unlit sides
# are dark, yet well above its black background.
FLOOR = 12
# The cropped model is sampled on GRID x GRID cells.
GRID = 96
# A hue class counts as a main colour from this share of the viewer's silhouette.
MAIN_HUE = 0.05
# Main colours whose centres lie closer than this (in cells) have no order.
APART = GRID // 8
# A texture's pattern is compared on cells this many across the model.
PATTERN = 40
TIMEOUT = 60


class Case:
    """A model (a file of tests/data; None: the sample) and what its two
    pictures must share. iou: the lowest IoU of the silhouettes; hue_iou: of
    each main colour's cells; order: the main colours in the same order from
    left to right; grid: the colours of an n x n grid agree; handed: the
    silhouettes match better than mirrored; detail: the texture's detail
    shows, and its pattern lies where the viewer has it; saturation: each
    main colour keeps this share of its saturation (max - min over max);
    texture: the quadrant texture in media/."""

    def __init__(self, fixture, iou, hue_iou=None, order=False, grid=0, handed=False, detail=False,
                 saturation=None, texture=False):
        self.fixture, self.iou, self.hue_iou, self.order, self.grid = fixture, iou, hue_iou, order, grid
        self.handed, self.detail, self.saturation, self.texture = handed, detail, saturation, texture


# The figures measured are in the comment beside each; f3d and the viewer
# draw the same picture each time, so margins are against other machines'
# Mesa and f3d builds, not noise.
CASES = {
    # The sample in a copy of sample/, its marble texture in media/: a figure
    # whose left and right differ (an arm is bent), its texture shows.
    # IoU 0.934 (0.886 mirrored); detail 0.032 and 0.048 (0.008 untextured);
    # pattern correlation 0.466 (0.173 and 0.148 with the texture upside
    # down or mirrored).
    "statue": Case(None, iou=0.85, handed=True, detail=True),
    # Three cubes, red and green by material, blue by wireframe colour.
    # IoU 0.978; red, green and blue 0.867, 1.000, 0.867. The diffuse colours
    # go into glTF made linear: written as the screen shows them, f3d drew
    # them paler (0.70 of the viewer's saturation).
    "three_colours": Case("three-objects-three-colours.ase", iou=0.90, hue_iou=0.75, order=True, saturation=0.85),
    # The quadrant texture through an offset, a tiling and an angle, which the
    # converter bakes into the texture coordinates. IoU 1.000; each colour
    # 0.979 to 1.000; saturation kept 0.918 to 0.931.
    "textured_mapped": Case("quadrant-quad-turned-tiled.ase", iou=0.95, hue_iou=0.85, grid=4, saturation=0.85,
                            texture=True),
    # Vertex colours over a blue material: red down the left side, green down
    # the right (the tinted square stands behind it). f3d blends the colours
    # in linear light, so the yellow between them is wider: the order and a
    # 2 x 2 grid, not each colour's cells. IoU 1.000.
    "vertex_colours": Case("vertex-colours.ase", iou=0.95, order=True, grid=2, texture=True),
}


def run(argv, cwd, env=None):
    p = subprocess.run(argv, cwd=cwd, capture_output=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL, env=env)
    return p.returncode, p.stdout + p.stderr


def with_retries(argv, cwd, env=None):
    """A program that opens a window, tried again when the display drops its
    connection (the display's fault, as in drive.py)."""
    for _ in range(3):
        status, out = run(argv, cwd, env)
        if status == 0 or not any(m in out for m in (b"Couldn't INIT VIDEO", b"bad X server connection",
                                                     b"Could not open display", b"cannot open display")):
            break
    return status, out


def picture(path):
    if not os.path.exists(path):
        raise drive.Failure("no picture %s was written" % os.path.basename(path))
    with open(path, "rb") as f:
        return drive.Image.from_png(f.read())


# ---- what the pictures show ---------------------------------------------------------


def hue_of(r, g, b):
    """drive.hue_counts' classes, for one pixel."""
    if r > g + 50 and r > b + 50:
        return "red"
    if g > r + 50 and g > b + 50:
        return "green"
    if b > r + 50 and b > g + 50:
        return "blue"
    if r > b + 50 and g > b + 50 and abs(r - g) < 50:
        return "yellow"
    return "other"


class Sampled:
    """The model's box in the picture, sampled at the centre of each of
    GRID x GRID cells: for each cell, its colour, and its hue if it is the
    model (None if it is background)."""

    def __init__(self, image, who):
        box = drive.lit_box(image, FLOOR)
        if box is None:
            raise drive.Failure("%s: the picture is black" % who)
        self.box = box
        x0, y0, x1, y1 = box
        self.aspect = (x1 - x0) / (y1 - y0)
        d, w = image.rgb, image.width
        self.colours, self.hues = [], []
        for j in range(GRID):
            y = y0 + (2 * j + 1) * (y1 - y0) // (2 * GRID)
            for i in range(GRID):
                x = x0 + (2 * i + 1) * (x1 - x0) // (2 * GRID)
                rgb = tuple(d[3 * (y * w + x):3 * (y * w + x) + 3])
                self.colours.append(rgb)
                self.hues.append(hue_of(*rgb) if max(rgb) > FLOOR else None)
        self.lit = len(self.mask())

    def mask(self, hue=None):
        return {k for k, h in enumerate(self.hues) if h is not None and (hue is None or h == hue)}

    def mirrored(self):
        return {k - k % GRID + GRID - 1 - k % GRID for k in self.mask()}

    def centre_x(self, hue):
        cells = self.mask(hue)
        return sum(k % GRID for k in cells) / len(cells)

    def saturation(self, hue):
        """Of the mean colour of the hue's cells."""
        cells = self.mask(hue)
        mean = [sum(self.colours[k][i] for k in cells) / max(len(cells), 1) for i in range(3)]
        return (max(mean) - min(mean)) / max(max(mean), 1)


def iou(a, b):
    return len(a & b) / max(len(a | b), 1)


def detail(image, box, size=4):
    """Median luminance spread within size x size blocks that lie wholly on
    the model, over the model's mean luminance: a texture's veins give many
    blocks a spread, smooth shading almost none."""
    x0, y0, x1, y1 = box
    d, w = image.rgb, image.width
    spreads, means = [], []
    for by in range(y0, y1 - size + 1, size):
        for bx in range(x0, x1 - size + 1, size):
            block = [3 * (y * w + x) for y in range(by, by + size) for x in range(bx, bx + size)]
            if any(max(d[i:i + 3]) <= FLOOR for i in block):
                continue
            lums = [0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2] for i in block]
            mean = sum(lums) / len(lums)
            spreads.append((sum((l - mean) ** 2 for l in lums) / len(lums)) ** 0.5)
            means.append(mean)
    if not spreads:
        return 0.0
    return sorted(spreads)[len(spreads) // 2] / (sum(means) / len(means))


def pattern(image, box, cols, rows, reach=3):
    """The texture's pattern on the model, whatever the light: the box in
    cols x rows cells, each cell's mean luminance over that of the cells
    around it (reach cells each way), less one; None where a cell touches
    the background."""
    x0, y0, x1, y1 = box
    d, w = image.rgb, image.width
    lum = []
    for j in range(rows):
        ys = range(y0 + j * (y1 - y0) // rows, y0 + (j + 1) * (y1 - y0) // rows)
        for i in range(cols):
            xs = range(x0 + i * (x1 - x0) // cols, x0 + (i + 1) * (x1 - x0) // cols)
            cell = [3 * (y * w + x) for y in ys for x in xs]
            on = cell and all(max(d[k:k + 3]) > FLOOR for k in cell)
            lum.append(sum(0.299 * d[k] + 0.587 * d[k + 1] + 0.114 * d[k + 2] for k in cell) / len(cell) if on else None)
    out = []
    for j in range(rows):
        for i in range(cols):
            near = [lum[b * cols + a] for b in range(max(0, j - reach), min(rows, j + reach + 1))
                    for a in range(max(0, i - reach), min(cols, i + reach + 1)) if lum[b * cols + a] is not None]
            here = lum[j * cols + i]
            out.append(None if here is None else here * len(near) / sum(near) - 1)
    return out


def correlation(a, b):
    pairs = [(x, y) for x, y in zip(a, b) if x is not None and y is not None]
    if len(pairs) < 2:
        return 0.0
    mx, my = (sum(v) / len(pairs) for v in zip(*pairs))
    sxy = sum((x - mx) * (y - my) for x, y in pairs)
    sxx = sum((x - mx) ** 2 for x, _ in pairs)
    syy = sum((y - my) ** 2 for _, y in pairs)
    return sxy / ((sxx * syy) ** 0.5 or 1)


# ---- one case -----------------------------------------------------------------------


def lay_out(a, case, where):
    """The model as model.ase in where, with what it needs beside it."""
    if case.fixture is None:
        shutil.copytree(a.sample, where, dirs_exist_ok=True)
        os.rename(os.path.join(where, "statue.ase"), os.path.join(where, "model.ase"))
    else:
        shutil.copy(os.path.join(a.data, case.fixture), os.path.join(where, "model.ase"))
    if case.texture:
        os.makedirs(os.path.join(where, "media"), exist_ok=True)
        with open(os.path.join(where, "media", "quadrants.bmp"), "wb") as f:
            f.write(drive.quadrants_bmp())


def render(a, case, where, c):
    status, out = run([a.aseconvert, "model.ase", "model.glb"], where)
    c.expect(status == 0 and b"warning" not in out, "aseconvert: status 0, no warning (%s%s)"
             % (status, ", " + out.decode(errors="replace").strip() if out else ""))
    # Unlit: flat colours, the sides as bright as the front.
    status, out = with_retries([a.viewer, "--size", "%dx%d" % SIZE, "--unlit", "--output", "ase.png", "model.ase"],
                               where, drive.viewer_env())
    c.expect(status == 0, "aseviewer: picture written (status %s)" % status)
    if status != 0:
        print(out.decode(errors="replace")[-2000:])
    # --dry-run: no configuration file of this machine's user.
    status, out = with_retries([a.f3d, "--dry-run", "--output", "f3d.png", "--resolution", "%d,%d" % SIZE,
                                "--bg-color", "0,0,0", "--up", "+Y", "model.glb"], where)
    c.expect(status == 0, "f3d: picture written (status %s)" % status)
    if status != 0:
        print(out.decode(errors="replace")[-2000:])
    return picture(os.path.join(where, "ase.png")), picture(os.path.join(where, "f3d.png"))


def compare(case, ase_image, f3d_image, c):
    ase, f3d = Sampled(ase_image, "aseviewer"), Sampled(f3d_image, "f3d")
    print("boxes: aseviewer %s, f3d %s" % (ase.box, f3d.box))
    for name, s in (("aseviewer", ase), ("f3d", f3d)):
        x0, y0, x1, y1 = s.box
        c.expect(x0 > 0 and y0 > 0 and x1 < SIZE[0] and y1 < SIZE[1], "%s: the whole model in the picture" % name)
    shape = ase.aspect / f3d.aspect
    c.expect(0.9 < shape < 1.1, "the boxes have the same shape (width / height %.3f and %.3f: ratio %.3f, "
             "0.9 to 1.1)" % (ase.aspect, f3d.aspect, shape))
    whole = iou(ase.mask(), f3d.mask())
    c.expect(whole >= case.iou, "silhouettes: IoU %.3f >= %.2f (%d and %d of %d cells)"
             % (whole, case.iou, ase.lit, f3d.lit, GRID * GRID))
    if case.handed:
        mirrored = iou(ase.mask(), f3d.mirrored())
        c.expect(whole - mirrored >= 0.02, "left and right: IoU %.3f, %.3f with f3d's mirrored (0.02 apart at least)"
                 % (whole, mirrored))
    main = [h for h in ("red", "green", "blue", "yellow") if len(ase.mask(h)) > MAIN_HUE * ase.lit]
    if case.hue_iou is not None:
        c.expect(len(main) >= 2, "aseviewer: two main colours at least (%s)" % ", ".join(main))
        for hue in main:
            got = iou(ase.mask(hue), f3d.mask(hue))
            c.expect(got >= case.hue_iou, "%s: IoU %.3f >= %.2f (%d and %d cells)"
                     % (hue, got, case.hue_iou, len(ase.mask(hue)), len(f3d.mask(hue))))
    if case.order:
        seen = [h for h in main if f3d.mask(h)]
        c.expect(seen == main, "f3d: every main colour shows (%s of %s)" % (", ".join(seen), ", ".join(main)))
        centres = {h: (ase.centre_x(h), f3d.centre_x(h)) for h in seen}
        pairs = [(p, q) for p in seen for q in seen if centres[q][0] - centres[p][0] >= APART]
        wrong = ["%s left of %s" % pq for pq in pairs if centres[pq[0]][1] >= centres[pq[1]][1]]
        c.expect(bool(pairs) and not wrong, "left to right: %s in both (centres %s; wrong in f3d: %s)"
                 % (" ".join(sorted(seen, key=lambda h: centres[h][0])),
                    ", ".join("%s %.0f and %.0f" % ((h,) + centres[h]) for h in seen), ", ".join(wrong) or "none"))
    if case.grid:
        a, b = drive.hue_grid(ase_image, case.grid), drive.hue_grid(f3d_image, case.grid)
        c.expect(a == b, "%d x %d grid of colours, rows top to bottom: %s (f3d: %s)" % (case.grid, case.grid, a, b))
    if case.saturation is not None:
        for hue in main:
            a, b = ase.saturation(hue), f3d.saturation(hue)
            c.expect(b >= case.saturation * a, "%s: saturation %.3f and %.3f, f3d keeps %.3f >= %.2f"
                     % (hue, a, b, b / a, case.saturation))
    if case.detail:
        a, b = detail(ase_image, ase.box), detail(f3d_image, f3d.box)
        c.expect(a > 0.02 and b > 0.02, "the texture's detail shows in both (median block spread over mean "
                 "luminance %.3f and %.3f, > 0.02)" % (a, b))
        # Cells about square, PATTERN across.
        rows = round(PATTERN / ase.aspect)
        same = correlation(pattern(ase_image, ase.box, PATTERN, rows), pattern(f3d_image, f3d.box, PATTERN, rows))
        c.expect(same > 0.3, "the texture's pattern lies the same way (correlation %.3f > 0.3, over %d x %d cells)"
                 % (same, PATTERN, rows))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--aseconvert", required=True)
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--f3d", default=shutil.which("f3d"), help="default: f3d on the PATH")
    parser.add_argument("--sample", required=True, help="sample/, with statue.ase and media/")
    parser.add_argument("--data", required=True, help="tests/data")
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--artifacts", help="where to keep the pictures when a check fails")
    parser.add_argument("--viewer-preload", help="libraries for LD_PRELOAD in the viewer, joined by colons "
                        "(the frame pacer; in the sanitized build, the GL driver too)")
    a = parser.parse_args()
    a.aseconvert, a.viewer = os.path.abspath(a.aseconvert), os.path.abspath(a.viewer)
    a.sample, a.data = os.path.abspath(a.sample), os.path.abspath(a.data)
    drive.VIEWER_PRELOAD = a.viewer_preload
    case = CASES[a.case]
    c = drive.Checks()
    if a.artifacts:
        shutil.rmtree(a.artifacts, ignore_errors=True)
    where = tempfile.mkdtemp(prefix="gltf-look-")
    try:
        if not a.f3d:
            raise drive.Failure("no f3d on the PATH (scripts/deps.sh installs it)")
        lay_out(a, case, where)
        with drive.PrivateDisplay():
            ase_image, f3d_image = render(a, case, where, c)
        compare(case, ase_image, f3d_image, c)
    except drive.Failure as e:
        c.expect(False, str(e))
    if c.failed:
        keep = a.artifacts or where
        if keep != where:
            os.makedirs(keep, exist_ok=True)
            for name in ("ase.png", "f3d.png", "model.glb"):
                if os.path.exists(os.path.join(where, name)):
                    shutil.copy(os.path.join(where, name), keep)
        print("kept: the viewer's picture ase.png, f3d's f3d.png and model.glb in %s" % keep)
        print("---- %d check(s) failed" % len(c.failed))
    else:
        print("---- all checks passed")
    if not c.failed or keep != where:
        shutil.rmtree(where, ignore_errors=True)
    sys.exit(1 if c.failed else 0)


if __name__ == "__main__":
    main()
