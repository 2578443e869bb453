#!/usr/bin/env python3
"""Writes the large models the benchmarks load: a textured torus grid in the
shape modelling tools export (indexed vertex and texture records, face lines
with edge flags, smoothing group and material id, one texture face per face).

    python3 bench/make_models.py OUTDIR            # torus-100k.ase, torus-1m.ase
    python3 bench/make_models.py OUTDIR 250 200    # one model of 2*250*200 faces

The bytes are the same on every run, so a figure taken on one is comparable
with a figure taken on another. The files are generated, never committed.

The torus turns around the file's Y axis, which the reader makes the view
axis, so the viewer looks through its hole. Its triangles are
counter-clockwise seen from outside, so back-face culling leaves a closed,
lit surface. The grid repeats its seam vertices so that every vertex has its
own texture coordinate: the viewer takes a face's texture corners by its
vertex keys.
"""

import math
import os
import sys

MAJOR = 3.0   # ring radius
MINOR = 1.2   # tube radius: the whole fits within radius 4.2

# (file name, steps around the ring, steps around the tube)
MODELS = [
    ("torus-100k.ase", 250, 200),    # 100,000 faces, 50,451 vertices
    ("torus-1m.ase", 1000, 500),     # 1,000,000 faces, 501,501 vertices
]

HEADER = """*3DSMAX_ASCIIEXPORT\t200
*COMMENT "AsciiExport Version  2.00 - generated benchmark model"
*SCENE {
\t*SCENE_FILENAME "torus.max"
\t*SCENE_FIRSTFRAME 0
\t*SCENE_LASTFRAME 100
\t*SCENE_FRAMESPEED 30
\t*SCENE_TICKSPERFRAME 160
\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000
\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000
}
*MATERIAL_LIST {
\t*MATERIAL_COUNT 1
\t*MATERIAL 0 {
\t\t*MATERIAL_NAME "Stone"
\t\t*MATERIAL_CLASS "Standard"
\t\t*MATERIAL_AMBIENT 0.5882\t0.5882\t0.5882
\t\t*MATERIAL_DIFFUSE 0.5882\t0.5882\t0.5882
\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000
\t\t*MATERIAL_SHINE 0.1000
\t\t*MATERIAL_SHINESTRENGTH 0.0000
\t\t*MATERIAL_TRANSPARENCY 0.0000
\t\t*MATERIAL_WIRESIZE 1.0000
\t\t*MATERIAL_SHADING Blinn
\t\t*MAP_DIFFUSE {
\t\t\t*MAP_NAME "Map #1"
\t\t\t*MAP_CLASS "Bitmap"
\t\t\t*MAP_SUBNO 1
\t\t\t*MAP_AMOUNT 1.0000
\t\t\t*BITMAP "stone.bmp"
\t\t\t*MAP_TYPE Screen
\t\t\t*UVW_U_OFFSET 0.0000
\t\t\t*UVW_V_OFFSET 0.0000
\t\t\t*UVW_U_TILING 1.0000
\t\t\t*UVW_V_TILING 1.0000
\t\t\t*UVW_ANGLE 0.0000
\t\t\t*BITMAP_FILTER Pyramidal
\t\t}
\t}
}
*GEOMOBJECT {
\t*NODE_NAME "Torus01"
\t*NODE_TM {
\t\t*NODE_NAME "Torus01"
\t\t*INHERIT_POS 0 0 0
\t\t*INHERIT_ROT 0 0 0
\t\t*INHERIT_SCL 0 0 0
\t\t*TM_ROW0 1.0000\t0.0000\t0.0000
\t\t*TM_ROW1 0.0000\t1.0000\t0.0000
\t\t*TM_ROW2 0.0000\t0.0000\t1.0000
\t\t*TM_ROW3 0.0000\t0.0000\t0.0000
\t\t*TM_POS 0.0000\t0.0000\t0.0000
\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000
\t\t*TM_ROTANGLE 0.0000
\t\t*TM_SCALE 1.0000\t1.0000\t1.0000
\t\t*TM_SCALEAXIS 0.0000\t0.0000\t0.0000
\t\t*TM_SCALEAXISANG 0.0000
\t}
\t*MESH {
\t\t*TIMEVALUE 0
"""

FOOTER = """\t}
\t*PROP_MOTIONBLUR 0
\t*PROP_CASTSHADOW 1
\t*PROP_RECVSHADOW 1
\t*MATERIAL_REF 0
}
"""


def f4(x):
    # Four decimals like the exporter; never "-0.0000", which it does not write.
    s = "%.4f" % x
    return "0.0000" if s == "-0.0000" else s


def write_model(path, ring, tube):
    def key(i, j):
        return i * (tube + 1) + j

    n_vertices = (ring + 1) * (tube + 1)
    n_faces = 2 * ring * tube
    with open(path, "w", newline="\n") as out:
        out.write(HEADER)
        out.write("\t\t*MESH_NUMVERTEX %d\n\t\t*MESH_NUMFACES %d\n" % (n_vertices, n_faces))

        out.write("\t\t*MESH_VERTEX_LIST {\n")
        lines = []
        for i in range(ring + 1):
            theta = 2.0 * math.pi * i / ring
            for j in range(tube + 1):
                phi = 2.0 * math.pi * j / tube
                d = MAJOR + MINOR * math.cos(phi)
                x, y, z = d * math.cos(theta), MINOR * math.sin(phi), d * math.sin(theta)
                lines.append("\t\t\t*MESH_VERTEX %5d\t%s\t%s\t%s\n" % (key(i, j), f4(x), f4(y), f4(z)))
            if len(lines) > 50000:
                out.write("".join(lines))
                lines = []
        out.write("".join(lines))
        out.write("\t\t}\n")

        # Each grid cell (i, j) is walked tube-first, which is counter-clockwise
        # from outside: (i, j), (i, j+1), (i+1, j+1), then (i, j), (i+1, j+1), (i+1, j).
        def faces():
            for i in range(ring):
                for j in range(tube):
                    a, b, c, d = key(i, j), key(i, j + 1), key(i + 1, j + 1), key(i + 1, j)
                    yield a, b, c
                    yield a, c, d

        out.write("\t\t*MESH_FACE_LIST {\n")
        lines = []
        for n, (a, b, c) in enumerate(faces()):
            lines.append("\t\t\t*MESH_FACE %6d:    A: %6d B: %6d C: %6d AB:    1 BC:    1 CA:    0"
                         "\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n" % (n, a, b, c))
            if len(lines) > 50000:
                out.write("".join(lines))
                lines = []
        out.write("".join(lines))
        out.write("\t\t}\n")

        out.write("\t\t*MESH_NUMTVERTEX %d\n\t\t*MESH_TVERTLIST {\n" % n_vertices)
        lines = []
        for i in range(ring + 1):
            for j in range(tube + 1):
                lines.append("\t\t\t*MESH_TVERT %5d\t%s\t%s\t0.0000\n" % (key(i, j), f4(i / ring), f4(j / tube)))
            if len(lines) > 50000:
                out.write("".join(lines))
                lines = []
        out.write("".join(lines))
        out.write("\t\t}\n")

        out.write("\t\t*MESH_NUMTVFACES %d\n\t\t*MESH_TFACELIST {\n" % n_faces)
        lines = []
        for n, (a, b, c) in enumerate(faces()):
            lines.append("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n" % (n, a, b, c))
            if len(lines) > 50000:
                out.write("".join(lines))
                lines = []
        out.write("".join(lines))
        out.write("\t\t}\n")
        out.write(FOOTER)


def main(argv):
    if len(argv) not in (2, 4):
        sys.exit(__doc__)
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    models = MODELS if len(argv) == 2 else [
        ("torus-%sx%s.ase" % (argv[2], argv[3]), int(argv[2]), int(argv[3]))]
    for name, ring, tube in models:
        path = os.path.join(outdir, name)
        # Written under a temporary name so that an interrupted run leaves no
        # half model for the next run to take as present.
        write_model(path + ".part", ring, tube)
        os.replace(path + ".part", path)
        print("%s: %d faces, %d vertices, %.1f MB" % (
            path, 2 * ring * tube, (ring + 1) * (tube + 1), os.path.getsize(path) / 1e6))


if __name__ == "__main__":
    main(sys.argv)
