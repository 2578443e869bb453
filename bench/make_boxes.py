#!/usr/bin/env python3
"""Writes boxes-20k.ase: a scene of 20,000 objects, each a box of 8 vertices
and 12 faces with texture coordinates, in the exporter's shape. A reader that
does some fixed work at each list it opens shows it here, where a list opens
every few hundred bytes.

    python3 bench/make_boxes.py OUTDIR

The bytes are the same on every run. Generated, never committed.
"""

import os
import sys

BOXES = 20000
# The box's corners (x, y, z bits) and its faces, counter-clockwise from outside.
CORNERS = [(x, y, z) for z in (0, 1) for y in (0, 1) for x in (0, 1)]
FACES = [(0, 2, 3), (3, 1, 0), (4, 5, 7), (7, 6, 4), (0, 1, 5), (5, 4, 0),
         (1, 3, 7), (7, 5, 1), (3, 2, 6), (6, 7, 3), (2, 0, 4), (4, 6, 2)]


def box(i):
    # A grid of boxes, 200 a row, a box's width apart.
    ox, oy = 2 * (i % 200), 2 * (i // 200)
    out = ['*GEOMOBJECT {\n\t*NODE_NAME "Box%05d"\n\t*MESH {\n\t\t*TIMEVALUE 0\n' % i,
           "\t\t*MESH_NUMVERTEX 8\n\t\t*MESH_NUMFACES 12\n\t\t*MESH_VERTEX_LIST {\n"]
    for k, (x, y, z) in enumerate(CORNERS):
        out.append("\t\t\t*MESH_VERTEX %5d\t%.4f\t%.4f\t%.4f\n" % (k, ox + x, oy + y, z))
    out.append("\t\t}\n\t\t*MESH_FACE_LIST {\n")
    for k, (a, b, c) in enumerate(FACES):
        out.append("\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t "
                   "*MESH_SMOOTHING %d \t*MESH_MTLID 0\n" % (k, a, b, c, k // 2 + 1))
    out.append("\t\t}\n\t\t*MESH_NUMTVERTEX 8\n\t\t*MESH_TVERTLIST {\n")
    for k, (x, y, z) in enumerate(CORNERS):
        out.append("\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000\n" % (k, x, y))
    out.append("\t\t}\n\t\t*MESH_NUMTVFACES 12\n\t\t*MESH_TFACELIST {\n")
    for k, (a, b, c) in enumerate(FACES):
        out.append("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n" % (k, a, b, c))
    out.append("\t\t}\n\t}\n\t*WIREFRAME_COLOR 0.6000\t0.6000\t0.6000\n}\n")
    return "".join(out)


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    os.makedirs(argv[1], exist_ok=True)
    path = os.path.join(argv[1], "boxes-20k.ase")
    with open(path, "w", newline="\n") as f:
        f.write("*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"AsciiExport Version  2.00 - generated benchmark model\"\n")
        for i in range(BOXES):
            f.write(box(i))
    print("%s: %d objects, %d faces, %.1f MB" % (path, BOXES, 12 * BOXES, os.path.getsize(path) / 1e6))


if __name__ == "__main__":
    main(sys.argv)
