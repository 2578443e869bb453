#!/usr/bin/env python3
"""aseinfo --json against aseinfo's text report, on every model given (a
folder: every model file, .ase, .asc or .ask, under it): the document parses as JSON and says
what the text says (counts, bounding boxes, names of materials with their
shading and maps, objects, helpers, cameras, lights with their type, state,
cone and attenuation, the scene's colours, shapes, the tracks, every warning and note,
the verdict, the status; a count the exact reader stops on gets its line
before the same summary, and a file refused nothing). Then all the files on one command line: one
document a line, each the one its own run gave, and the worst status; and
with --brief, each document cut down to its file, status, error, counts and
warnings.

usage: check_fixtures.py ASEINFO MODEL_OR_FOLDER...
"""
import concurrent.futures
import json
import math
import os
import subprocess
import sys

SUMMARY = b"\n== aseinfo summary\n"


def models(args):
    for arg in args:
        if os.path.isdir(arg):
            for root, _, names in sorted(os.walk(arg)):
                yield from (os.path.join(root, n) for n in sorted(names) if n.lower().endswith((".ase", ".asc", ".ask")))
        else:
            yield arg


def run(exe, *args):
    p = subprocess.run([exe, *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    return p.returncode, p.stdout


class Mismatch(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise Mismatch(what)


def same(text_value, json_value, what):
    expect(text_value == json_value, f"{what}: text {text_value!r}, JSON {json_value!r}")


def number(text):
    """A coordinate as the text prints it; not finite is null in the JSON."""
    value = float(text)
    return value if math.isfinite(value) else None


def same_box(text, box, what):
    """The text's "(x, y, z) to (x, y, z)" or "none, no vertices" against
    the JSON's box; the text has 6 significant digits."""
    if text == "none, no vertices":
        same(None, box, what)
        return
    expect(box is not None, f"{what}: text {text!r}, JSON null")
    lo, hi = text.split(") to (")
    for got, want in zip([number(v) for v in (lo.strip("(") + ", " + hi.strip(")")).split(", ")],
                         box["min"] + box["max"]):
        ok = got == want if got is None or want is None else math.isclose(got, want, rel_tol=1e-5, abs_tol=1e-30)
        expect(ok, f"{what}: text {text!r}, JSON {box!r}")


def flat_materials(materials, indent="  ", what="Material"):
    """Each material's line beginning, in the text's order, with the
    material and its indent."""
    for m in materials:
        yield f'{indent}{what} {m["number"]} "{m["name"]}"', m, indent
        yield from flat_materials(m["submaterials"], "    ", "Sub-material")


def listed_in_full(m):
    """The text lists a material in full when it writes the shading keywords
    or holds a map besides the diffuse one."""
    return m["shading_written"] or any(k["kind"] != "diffuse" for k in m["maps"])


def compare_material_details(lines, m, indent, what):
    """The shading line and a line per map that follow a material listed in full."""
    if not listed_in_full(m):
        return
    detail = indent + "  "
    if m["shading_written"]:
        shading = take(lines, detail + "Shading: ")
        expect(shading.startswith(m["shading"] + ", ambient "), f"{what} shading {shading!r}")
        same(", two-sided" in shading, m["two_sided"], what + " two-sided")
    for k in m["maps"]:
        line = take(lines, f'{detail}Map {k["kind"]}: ')
        if k["bitmap"] is None:
            expect(line.startswith("no bitmap, "), f"{what} map {line!r}")
        else:
            found = ", not found" if k["path"] is None else ", found"
            expect(line.startswith(f'"{k["bitmap"]}"{found}, '), f"{what} map {line!r}, JSON {k!r}")
        same(line.endswith(", not drawn"), not k["drawn"], what + " map drawn")


def quoted_list(names):
    return ", ".join(f'"{n}"' for n in names) if names else "none"


def take(lines, prefix):
    """The rest of the next line, which must start with prefix."""
    expect(lines and lines[0].startswith(prefix), f"expected {prefix!r}, text has {lines[:1]!r}")
    return lines.pop(0)[len(prefix):]


def compare(text, doc):
    """The text report of one file (standard output, bytes) against its document."""
    status = doc["status"]
    if status == 2:
        same(b"", text, "standard output of a file refused")
        expect(doc["error"].startswith("cannot open ") or ": not an ASE file: " in doc["error"],
               f"error {doc['error']!r}")
        return
    expect(SUMMARY in text, "no summary in the text")
    if status == 1:
        # The count the exact reader stops on, named just before the summary.
        before = text[:text.index(SUMMARY)].removesuffix(b"\n").rsplit(b"\n", 1)[-1].decode()
        same(before, "aseinfo: " + doc["error"], "mismatch line")
    else:
        same(None, doc["error"], "error")
    lines = text[text.index(SUMMARY) + len(SUMMARY):].decode("utf-8", "replace").split("\n")
    c = doc["counts"]
    for label, key in [("Objects", "objects"), ("Vertices", "vertices"), ("Faces", "faces"),
                       ("Texture vertices", "texture_vertices"), ("Texture faces", "texture_faces")]:
        same(int(take(lines, label + ": ")), c[key], label)
    same_box(take(lines, "Bounding box: "), doc["bounding_box"], "scene box")
    same(int(take(lines, "Materials: ")), len(doc["materials"]), "materials")
    for start, m, indent in flat_materials(doc["materials"]):
        line = lines.pop(0)
        expect(line == start or line.startswith(start + ", "), f"material line {line!r}, JSON {start!r}")
        compare_material_details(lines, m, indent, start.strip())

    same(c["objects"], len(doc["objects"]), "objects listed")
    for o in doc["objects"]:
        what = f'object {o["number"]}'
        same(take(lines, "Object "), f'{o["number"]} "{o["name"]}"' + (", collision hull" if o["collision"] else ""), what)
        if o["parent"] is not None:
            same(take(lines, "  Parent: "), f'"{o["parent"]}"', what + " parent")
        for label, key in [("Vertices", "vertices"), ("Faces", "faces"),
                           ("Texture vertices", "texture_vertices"), ("Texture faces", "texture_faces")]:
            same(int(take(lines, f"  {label}: ")), o["counts"][key], f"{what} {label}")
        material = take(lines, "  Material: ")
        if o["material"] is None:
            expect(material.startswith("none, wireframe colour "), f"{what} material {material!r}")
        else:
            m = o["material"]
            used = ", ".join(f'{s["number"]} "{s["name"]}"' for s in o["submaterials_used"])
            same(material, f'{m["number"]} "{m["name"]}"' + (", sub-materials used: " + used if used else ""),
                 what + " material")
        same(take(lines, "  Bitmaps: "), quoted_list(o["bitmaps"]), what + " bitmaps")
        groups = ", ".join(str(g) for g in o["smoothing_groups"]) or "none"
        same(take(lines, "  Smoothing groups: "), groups, what + " smoothing groups")
        written = {"agree": "written (*MESH_NORMALS)",
                   "against_winding": "smoothing groups; the written ones face against the faces' winding"}
        if o["written_normals"] != "none":
            same(take(lines, "  Normals: "), written[o["written_normals"]], what + " normals")
        same(o["normals"], "file" if o["written_normals"] == "agree" else "groups", what + " normals used")
        for c in o["mapping_channels"]:
            same(take(lines, f'  Mapping channel {c["number"]}: '),
                 f'{c["texture_vertices"]} texture vertices, {c["texture_faces"]} texture faces', what + " channel")
        if o["mesh_frames"]:
            frames = take(lines, "  Mesh frames: ")
            expect(frames.startswith(f'{len(o["mesh_frames"])}, frames '), f"{what} mesh frames {frames!r}")
        same_box(take(lines, "  Bounding box: "), o["bounding_box"], what + " box")

    same(take(lines, "Helpers: "), quoted_list(doc["helpers"]), "helpers")
    for label, key in [("Cameras", "cameras"), ("Lights", "lights")]:
        if not doc[key]:
            same(take(lines, label), ": none", label)
            continue
        same(take(lines, label), ":", label)
        for node in doc[key]:
            line = take(lines, f'  "{node["name"]}": ')
            if key == "lights":
                on = "on" if node["on"] else "off"
                expect(line.startswith(f'{node["type"]}, {on}, colour '), f"light {line!r}, JSON {node!r}")
                same(", no attenuation, " in line, not node["attenuation"]["used"], "light attenuation")
                same(" degrees, falloff " in line, node["spot"], "light cone")
    environment = doc["environment"]
    if any(environment["background"]) or any(environment["ambient"]):
        take(lines, "Environment: background ")
    same(take(lines, "Shapes: "), quoted_list(doc["shapes"]), "shapes")
    animation = doc["animation"]
    if animation is not None:
        frames = take(lines, "Animation: frames ")
        expect(frames.startswith(f'{animation["first_frame"]} to {animation["last_frame"]} at '), frames)
        for track in animation["tracks"]:
            take(lines, f'  Track "{track["node"]}" {track["channel"]}: {track["keys"]} ')

    same(take(lines, ""), "", "blank line before the findings")
    findings = [line for line in lines if line]
    same([line[len("Warning: "):] for line in findings if line.startswith("Warning: ")], doc["warnings"], "warnings")
    same([line[len("Note: "):] for line in findings if line.startswith("Note: ")], doc["notes"], "notes")
    same(findings[-1], doc["verdict"], "verdict")
    same(len(findings), len(doc["warnings"]) + len(doc["notes"]) + 1, "lines after the summary")
    same(status, 0 if doc["error"] is None else 1, "status without --strict")


def main():
    exe, *args = sys.argv[1:]
    paths = list(models(args))
    failures = []
    lines = {}  # each file's document as its own run wrote it
    worst = 0
    # Two runs at a time (each run is its own process): sanitized, the runs
    # one after the other made this the longest test of the suite.
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        texts = pool.map(lambda path: run(exe, path), paths)
        jsons = pool.map(lambda path: run(exe, "--json", path), paths)
        outputs = list(zip(paths, texts, jsons))
    for path, (text_status, text), (json_status, out) in outputs:
        try:
            expect(out.endswith(b"\n") and out.count(b"\n") == 1, f"not one line: {out[:200]!r}")
            doc = json.loads(out)
            same(path, doc["file"], "file")
            same(text_status, json_status, "exit status")
            same(json_status, doc["status"], "status in the document")
            compare(text, doc)
        except (Mismatch, ValueError, KeyError, TypeError, IndexError) as e:
            failures.append(f"{path}: {type(e).__name__}: {e}")
        lines[path] = out
        worst = max(worst, json_status)

    # All at once, a process per file behind the scenes: the same documents.
    status, out = run(exe, "--json", *paths)
    if status != worst:
        failures.append(f"all files: status {status}, the worst alone is {worst}")
    got = out.split(b"\n")[:-1]
    if [line + b"\n" for line in got] != [lines[p] for p in paths]:
        failures.append(f"all files: {len(got)} lines, not each file's own document in turn")
    status, out = run(exe, "--json", "--brief", *paths)
    keys = ["file", "status", "error", "counts", "warnings"]
    brief = out.split(b"\n")[:-1]
    if len(brief) != len(paths):
        failures.append(f"--brief: {len(brief)} lines for {len(paths)} files")
    for path, line in zip(paths, brief):
        try:
            whole = json.loads(lines[path])
            if json.loads(line) != {k: whole[k] for k in keys if k in whole}:
                failures.append(f"{path}: --brief gives {line[:200]!r}")
        except ValueError as e:
            failures.append(f"{path}: --brief: {e}")
    if status != worst:
        failures.append(f"--brief: status {status}, the worst alone is {worst}")

    for f in failures:
        print("FAIL", f)
    print(f"{len(paths)} files, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
