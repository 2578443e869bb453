#!/usr/bin/env python3
"""Writes the animated benchmark model: a skeleton of 26 bones (a spine, a
head and jaw, two arms and two legs of several bones each), each bone a tube of a few
hundred faces parented to the bone before it, in the layout the modelling
tool exports: *NODE_TM at frame 0, the vertices in world space at that pose,
and per bone a rotation sample every frame (relative to the frame before) over
300 frames (23 bones turn, the root moves too), some 7,200 keys in all.

    python3 bench/make_skeleton.py OUTDIR     # skeleton-26.ase

The bytes are the same on every run. Generated, never committed.
"""

import math
import os
import sys

FRAMES = 300
# Centimetres to the benchmark's units: the skeleton stands some 9 units
# tall about the origin, in the view of the benchmark's fixed camera.
SCALE = 0.07
LIFT = -110
TPF = 160
SIDES, RINGS = 16, 8   # each bone's tube: 2 * SIDES * RINGS faces


def f4(x):
    return "%.4f" % (x + 0.0)


def bones():
    """(name, parent, start in world at rest, direction, length)."""
    out = [("Root", None, (0, 0, 100), (0, 0, 1), 8)]
    spine = "Root"
    z = 108
    for i in range(1, 5):
        out.append(("Spine%d" % i, spine, (0, 0, z), (0, 0, 1), 8))
        spine, z = "Spine%d" % i, z + 8
    out.append(("Neck", spine, (0, 0, z), (0, 0, 1), 5))
    out.append(("Head", "Neck", (0, 0, z + 5), (0, 0, 1), 12))
    out.append(("Jaw", "Head", (0, -2, z + 6), (0, -1, 0), 4))
    for side, sx in (("L", 1), ("R", -1)):
        out.append(("%sClavicle" % side, spine, (0, 0, z - 2), (sx, 0, 0), 8))
        x = 8 * sx
        prev = "%sClavicle" % side
        for part, length in (("UpperArm", 14), ("Forearm", 12), ("Hand", 5), ("Fingers", 4)):
            out.append((side + part, prev, (x, 0, z - 2), (sx, 0, 0), length))
            prev, x = side + part, x + length * sx
        prev, zz = "Root", 100
        for part, length in (("Thigh", 20), ("Calf", 20), ("Foot", 6), ("Toe", 4)):
            out.append((side + part, prev, (6 * sx, 0, zz), (0, 0, -1), length))
            prev, zz = side + part, zz - length
    return out


def tube(start, direction, length):
    """Vertices and faces of a closed-enough tube along direction."""
    d = direction
    # Two axes across the bone.
    a = (0, 1, 0) if abs(d[1]) < 0.9 else (1, 0, 0)
    u = (d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0])
    v = (d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0])
    r = 1.5 * SCALE
    start = tuple(SCALE * (c + (LIFT if k == 2 else 0)) for k, c in enumerate(start))
    length *= SCALE
    verts = []
    for i in range(RINGS + 1):
        t = length * i / RINGS
        for j in range(SIDES):
            ang = 2 * math.pi * j / SIDES
            c, s = math.cos(ang) * r, math.sin(ang) * r
            verts.append(tuple(start[k] + d[k] * t + u[k] * c + v[k] * s for k in range(3)))
    faces = []
    for i in range(RINGS):
        for j in range(SIDES):
            p, q = i * SIDES + j, i * SIDES + (j + 1) % SIDES
            faces.append((p, q, q + SIDES))
            faces.append((q + SIDES, p + SIDES, p))
    return verts, faces


def write(path):
    out = ["*3DSMAX_ASCIIEXPORT\t200", '*COMMENT "AsciiExport Version  2.00 - generated benchmark skeleton"',
           "*SCENE {", '\t*SCENE_FILENAME "skeleton.max"', "\t*SCENE_FIRSTFRAME 0",
           "\t*SCENE_LASTFRAME %d" % (FRAMES - 1), "\t*SCENE_FRAMESPEED 30", "\t*SCENE_TICKSPERFRAME %d" % TPF, "}"]
    all_bones = bones()
    for n, (name, parent, start, direction, length) in enumerate(all_bones):
        out += ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % name]
        if parent:
            out.append('\t*NODE_PARENT "%s"' % parent)
        # At rest every bone has no turn: its transform is a move to its start.
        out += ["\t*NODE_TM {", '\t\t*NODE_NAME "%s"' % name, "\t\t*TM_ROW0 1.0000 0.0000 0.0000",
                "\t\t*TM_ROW1 0.0000 1.0000 0.0000", "\t\t*TM_ROW2 0.0000 0.0000 1.0000",
                "\t\t*TM_ROW3 %s" % " ".join(f4(SCALE * (c + (LIFT if k == 2 else 0))) for k, c in enumerate(start)),
                "\t}"]
        verts, faces = tube(start, direction, length)
        out += ["\t*MESH {", "\t\t*TIMEVALUE 0", "\t\t*MESH_NUMVERTEX %d" % len(verts),
                "\t\t*MESH_NUMFACES %d" % len(faces), "\t\t*MESH_VERTEX_LIST {"]
        out += ["\t\t\t*MESH_VERTEX %d\t%s" % (i, "\t".join(f4(c) for c in p)) for i, p in enumerate(verts)]
        out += ["\t\t}", "\t\t*MESH_FACE_LIST {"]
        out += ["\t\t\t*MESH_FACE %d:    A: %d B: %d C: %d AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0"
                % (i, a, b, c) for i, (a, b, c) in enumerate(faces)]
        out += ["\t\t}", "\t}", "\t*WIREFRAME_COLOR 0.8000 0.7000 0.6000"]
        # A swing a bone, its own axis and phase: a relative turn each frame.
        if name not in ("Jaw", "LFingers", "RFingers"):
            axis = ((n % 3 == 0) * 1.0, (n % 3 == 1) * 1.0, (n % 3 == 2) * 1.0)
            out += ["\t*TM_ANIMATION {", '\t\t*NODE_NAME "%s"' % name]
            if name == "Root":
                out.append("\t\t*CONTROL_POS_TRACK {")
                for fr in range(FRAMES):
                    out.append("\t\t\t*CONTROL_POS_SAMPLE %d\t%s\t0.0000\t%s" %
                               (fr * TPF, f4(SCALE * 20 * math.sin(fr / 40)), f4(SCALE * (100 + LIFT))))
                out.append("\t\t}")
            out.append("\t\t*CONTROL_ROT_TRACK {")
            prev = 0.0
            for fr in range(1, FRAMES):
                angle = 0.4 * math.sin(fr / 25.0 + n)
                turn = angle - prev
                prev = angle
                out.append("\t\t\t*CONTROL_ROT_SAMPLE %d\t%s\t%s\t%s\t%s" %
                           (fr * TPF, f4(axis[0]), f4(axis[1]), f4(axis[2]), f4(turn)))
            out += ["\t\t}", "\t}"]
        out.append("}")
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    path = os.path.join(argv[1], "skeleton-26.ase")
    write(path)
    print("%s: %d bones" % (path, len(bones())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
