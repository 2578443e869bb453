"""aseconvert's .glb files as Blender imports them: a table to hold by hand
against what `aseinfo` says of the source .ase. Not run in CI.

    blender -b --python tools/blender/check_glb.py -- [--fps N] FILE.glb...

For each file, on a fresh empty scene: the mesh objects, their triangles, the
box of their vertices at frame 0 (the clip's start, the first frame of the
scene) in glTF's Y-up axes (aseinfo's axes, so the two boxes read alike;
aseinfo's is at rest, the same unless a track moves a node away from its
*NODE_TM at the first frame), the UV maps per mesh, and the length of the
animation in frames at N frames a second (default 30, the exporter's usual;
give the scene's *SCENE_FRAMESPEED). Prints a markdown table.
"""
import os
import sys

# Blender 3.4's glTF importer still says numpy.bool, which newer numpy (as
# Debian ships it) no longer has.
import numpy

numpy.bool = bool

import bpy  # noqa: E402


def arguments():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    fps = 30
    files = []
    i = 0
    while i < len(argv):
        if argv[i] == "--fps" and i + 1 < len(argv):
            fps = int(argv[i + 1])
            i += 2
            continue
        files.append(argv[i])
        i += 1
    return fps, files


def number(v):
    """As aseinfo writes a coordinate: four decimals at most, no -0."""
    text = ("%.4f" % v).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "0", "") else text


def inspect(path, fps):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = fps
    bpy.context.scene.render.fps_base = 1
    bpy.ops.import_scene.gltf(filepath=path)
    # The importer leaves the scene at frame 1; the clip starts at 0.
    bpy.context.scene.frame_set(0)
    meshes = [o for o in bpy.context.scene.objects if o.type == "MESH"]
    triangles = 0
    low = [float("inf")] * 3
    high = [float("-inf")] * 3
    uv_maps = []
    for o in meshes:
        mesh = o.data
        mesh.calc_loop_triangles()
        triangles += len(mesh.loop_triangles)
        uv_maps.append(len(mesh.uv_layers))
        for v in mesh.vertices:
            w = o.matrix_world @ v.co
            # Blender's Z up back to glTF's Y up: (x, z, -y).
            y_up = (w.x, w.z, -w.y)
            for k in range(3):
                low[k] = min(low[k], y_up[k])
                high[k] = max(high[k], y_up[k])
    box = ("(%s) to (%s)" % (", ".join(number(v) for v in low), ", ".join(number(v) for v in high))
           if meshes else "none")
    if not uv_maps:
        uvs = "-"
    elif len(set(uv_maps)) == 1:
        uvs = "%d each" % uv_maps[0]
    else:
        uvs = ", ".join(str(n) for n in uv_maps)
    actions = [a for a in bpy.data.actions if a.fcurves]
    if actions:
        start = min(a.frame_range[0] for a in actions)
        end = max(a.frame_range[1] for a in actions)
        action = "%s to %s (%d action%s)" % (number(start), number(end), len(actions), "" if len(actions) == 1 else "s")
    else:
        action = "none"
    return [os.path.basename(path), str(len(meshes)), str(triangles), box, uvs, action]


def main():
    fps, files = arguments()
    if not files:
        print("usage: blender -b --python tools/blender/check_glb.py -- [--fps N] FILE.glb...")
        return
    rows = [["file", "meshes", "triangles", "box at frame 0 (Y up)", "UV maps", "action frames at %d fps" % fps]]
    for path in files:
        try:
            rows.append(inspect(path, fps))
        except Exception as e:  # one file's failure is a row, not the end of the table
            rows.append([os.path.basename(path), "import failed: %s" % e, "", "", "", ""])
    widths = [max(len(r[k]) for r in rows) for k in range(len(rows[0]))]
    lines = []
    for n, r in enumerate(rows):
        lines.append("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
        if n == 0:
            lines.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    print("\n".join(lines))


main()
