#!/usr/bin/env python3
"""aseconvert's output checked by tools outside this project.

Every fixture is converted to .glb and to .gltf in a temporary folder. A
fixture aseconvert refuses is listed, and must be one where aseinfo shows no
face: a model with nothing to convert (status 1), or a file that is not ASE
(status 2, the verdict every program gives it, which aseinfo may share). Every file written goes through the Khronos validator
(0 errors and 0 warnings) and glTF-Transform's reader, in one node process
(tools/gltf-check/check.mjs), and its figures are compared with aseinfo's
summary of the same fixture:

  objects    nodes with a mesh = aseinfo's objects that have a face (an object
             with none is written as a node without a mesh), collision hulls
             left out
  triangles  = aseinfo's Faces, but the collision hulls'
  materials  glTF materials = the material slots that objects with faces use
             (a material, or each sub-material used of a multi-material) + one
             per such object drawn in its wireframe colour (no material);
             aseinfo's Materials: line counts the file's, used or not
  box        the scene's box in glTF's Y-up axes = the union of aseinfo's boxes
             of the objects with faces (aseinfo's axes are Y-up too:
             (x, z, -y) of the file's, as the converter's root turns them)

The .gltf's figures must equal the .glb's. A fixture with a collision hull
is converted with --collision too: that .glb is valid as well, its scene's
figures the same (the hulls hang outside the scene), and it holds a mesh
node for each hull, named as in the file, that the scene does not reach.
Prints a table of every fixture.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Invalid output found in aseconvert and reported, not fixed yet: the
# fixture's error and warning codes, which must be exactly these. Valid output
# from one of them fails the test, so the entry leaves with the fix.
KNOWN_INVALID = {
    # "tests/data/NAME.ase": {"CODE", ...},
}

NOT_ASE = ": not an ASE file: no *3DSMAX_ASCIIEXPORT header and no keyword of a model"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BOX_RE = re.compile(r"\((\S+), (\S+), (\S+)\) to \((\S+), (\S+), (\S+)\)")


def parse_box(text):
    """aseinfo's '(x, y, z) to (x, y, z)', or None for 'none, no vertices'."""
    m = BOX_RE.fullmatch(text.strip())
    if not m:
        return None
    v = [float(x) for x in m.groups()]
    return v[:3], v[3:]


def parse_aseinfo(out):
    """The summary part of aseinfo's report: scene figures and per object its
    faces, material slots, and box."""
    if "== aseinfo summary\n" not in out:
        return None
    text = out.split("== aseinfo summary\n", 1)[1]
    info = {"object_list": []}
    obj = None
    for line in text.splitlines():
        if re.match(r"^Object \d+ ", line):
            name = re.match(r'^Object \d+ "(.*)"(, collision hull)?$', line)
            obj = {"faces": 0, "slots": set(), "wireframe": False, "box": None,
                   "hull": bool(name and name.group(2)), "name": name.group(1) if name else None}
            info["object_list"].append(obj)
            continue
        if not line.startswith("  "):
            obj = None
            key, _, value = line.partition(": ")
            if key in ("Objects", "Faces", "Materials"):
                info[key.lower()] = int(value)
            elif key == "Bounding box":
                info["box"] = parse_box(value)
            continue
        if obj is None:
            continue
        key, _, value = line.strip().partition(": ")
        if key == "Faces":
            obj["faces"] = int(value)
        elif key == "Bounding box":
            obj["box"] = parse_box(value)
        elif key == "Material":
            if value.startswith("none"):
                obj["wireframe"] = True
            else:
                material = int(value.split(" ", 1)[0])
                _, subs, used = value.partition(", sub-materials used: ")
                if subs:
                    for sub in re.findall(r'(?:^|, )(\d+) "', used):
                        obj["slots"].add((material, int(sub)))
                else:
                    obj["slots"].add((material, None))
    return info


def expected_figures(info):
    drawn = [o for o in info["object_list"] if o["faces"] > 0 and not o["hull"]]
    slots = set()
    for o in drawn:
        slots |= o["slots"]
    box = None
    for o in drawn:
        if o["box"] is None:
            continue
        lo, hi = o["box"]
        if box is None:
            box = (list(lo), list(hi))
        else:
            box = ([min(a, b) for a, b in zip(box[0], lo)], [max(a, b) for a, b in zip(box[1], hi)])
    return {
        "objects": len(drawn),
        "triangles": info["faces"] - sum(o["faces"] for o in info["object_list"] if o["hull"]),
        "materials": len(slots) + sum(1 for o in drawn if o["wireframe"]),
        "box": box,
    }


def boxes_agree(gltf_box, box):
    if gltf_box is None or box is None:
        return gltf_box is None and box is None
    # aseinfo prints 6 significant digits; the .glb holds floats, turned by
    # the root's rotation (a few 1e-16 off zero).
    scale = max([1.0] + [abs(v) for v in box[0] + box[1]])
    got = gltf_box["min"] + gltf_box["max"]
    want = box[0] + box[1]
    return all(abs(a - b) <= 1e-5 * scale for a, b in zip(got, want))


def fixtures(paths):
    files = []
    for p in paths:
        if os.path.isdir(p):
            files += sorted(os.path.join(p, f) for f in os.listdir(p) if f.lower().endswith((".ase", ".asc", ".ask")))
        else:
            files.append(p)
    return files


def run(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return None


def convert(args, tmp, index, fixture):
    """aseconvert to .glb and .gltf in a folder of the fixture's own (a .gltf
    writes its .bin beside it), and aseinfo's report of the same file."""
    name = os.path.splitext(os.path.basename(fixture))[0]
    folder = os.path.join(tmp, "%03d-%s" % (index, name))
    os.mkdir(folder)
    r = {"fixture": fixture, "name": name, "runs": {}}
    for ext in ("glb", "gltf"):
        out = os.path.join(folder, name + "." + ext)
        p = run([args.aseconvert, fixture, out])
        r["runs"][ext] = {
            "out": out,
            "status": "timeout" if p is None else p.returncode,
            "stderr": "" if p is None else p.stderr.decode("utf-8", "replace"),
            "written": os.path.isfile(out) and os.path.getsize(out) > 0,
        }
    p = run([args.aseinfo, fixture])
    r["aseinfo_status"] = "timeout" if p is None else p.returncode
    r["aseinfo"] = None if p is None else parse_aseinfo(p.stdout.decode("utf-8", "replace"))
    if r["aseinfo"] is not None and any(o["hull"] for o in r["aseinfo"]["object_list"]):
        out = os.path.join(folder, name + "-collision.glb")
        p = run([args.aseconvert, "--collision", fixture, out])
        r["collision"] = {"out": out, "status": "timeout" if p is None else p.returncode,
                          "stderr": "" if p is None else p.stderr.decode("utf-8", "replace")}
        if r["collision"]["status"] == 0:
            r["collision"]["hull_nodes"] = hull_nodes(out)
    return r


def hull_nodes(path):
    """The names of the mesh nodes of a .glb that no scene reaches."""
    with open(path, "rb") as f:
        data = f.read()
    length = int.from_bytes(data[12:16], "little")
    doc = json.loads(data[20:20 + length])
    nodes = doc.get("nodes", [])
    reached, todo = set(), [n for s in doc.get("scenes", []) for n in s.get("nodes", [])]
    while todo:
        n = todo.pop()
        if n not in reached:
            reached.add(n)
            todo += nodes[n].get("children", [])
    return sorted(nodes[i].get("name", "") for i in range(len(nodes)) if i not in reached and "mesh" in nodes[i])


def same_figures(a, b):
    keys = ("objects", "triangles", "materials", "materialsUsed", "textures", "objectNames", "materialNames")
    if any(a[k] != b[k] for k in keys):
        return False
    if (a["box"] is None) != (b["box"] is None):
        return False
    return a["box"] is None or all(
        abs(x - y) <= 1e-9 for x, y in zip(a["box"]["min"] + a["box"]["max"], b["box"]["min"] + b["box"]["max"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--aseconvert", required=True)
    ap.add_argument("--aseinfo", required=True)
    ap.add_argument("--check", required=True, help="tools/gltf-check/check.mjs")
    ap.add_argument("--modules", required=True, help="the node_modules install.sh filled")
    ap.add_argument("--install-hint", default="bash tools/gltf-check/install.sh BUILD_DIR")
    ap.add_argument("paths", nargs="+", help="model files (.ase, .asc, .ask), or folders of them")
    args = ap.parse_args()

    node = shutil.which("node")
    if node is None:
        print("FAIL: node is not installed (bash scripts/deps.sh installs it)")
        return 1
    if not os.path.isdir(args.modules):
        print("FAIL: the glTF checkers are not installed in %s: npm ci failed or never ran; run: %s"
              % (args.modules, args.install_hint))
        return 1
    # install.sh keeps a copy of the lockfile it installed.
    installed = os.path.join(os.path.dirname(args.modules), "installed-lock.json")
    def read(path):
        with open(path, "rb") as f:
            return f.read()
    if not os.path.isfile(installed) or read(installed) != read(os.path.join(ROOT, "tools/gltf-check/package-lock.json")):
        print("FAIL: the glTF checkers in %s are not the ones tools/gltf-check/package-lock.json pins; run: %s"
              % (args.modules, args.install_hint))
        return 1

    failures = []
    with tempfile.TemporaryDirectory(prefix="gltf-check-") as tmp:
        files = fixtures(args.paths)
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = list(pool.map(lambda a: convert(args, tmp, *a), enumerate(files)))

        outputs = []
        for r in results:
            runs = r["runs"]
            statuses = {runs[e]["status"] for e in runs}
            r["status"] = runs["glb"]["status"]
            if len(statuses) != 1:
                failures.append("%s: status %s to .glb but %s to .gltf"
                                % (r["fixture"], runs["glb"]["status"], runs["gltf"]["status"]))
            not_ase = all(run_["status"] == 2 and run_["stderr"].strip() == "aseconvert: %s%s" % (r["fixture"], NOT_ASE)
                          for run_ in runs.values())
            for ext, run_ in runs.items():
                if not_ase:
                    if run_["written"]:
                        failures.append("%s: refused as not ASE but left a .%s behind" % (r["fixture"], ext))
                elif run_["status"] == 0 and not run_["written"]:
                    failures.append("%s: status 0 but no .%s written" % (r["fixture"], ext))
                elif run_["status"] == 1:
                    if run_["written"]:
                        failures.append("%s: refused (status 1) but left a .%s behind" % (r["fixture"], ext))
                    if not run_["stderr"].strip():
                        failures.append("%s: refused (status 1) with nothing on stderr" % r["fixture"])
                elif run_["status"] != 0:
                    failures.append("%s: .%s: status %s (every fixture is readable): %s"
                                    % (r["fixture"], ext, run_["status"], run_["stderr"].strip()[-2000:]))
                if run_["status"] == 0 and run_["written"]:
                    outputs.append(run_["out"])
            if "collision" in r:
                c = r["collision"]
                if c["status"] != 0:
                    failures.append("%s: --collision: status %s: %s" % (r["fixture"], c["status"], c["stderr"].strip()))
                else:
                    outputs.append(c["out"])
            r["not_ase"] = not_ase
            if r["aseinfo_status"] not in ((0, 1, 2) if not_ase else (0, 1)):
                failures.append("%s: aseinfo status %s" % (r["fixture"], r["aseinfo_status"]))

        checked = {}
        if outputs:
            # One node for every file: the validator takes a while to start.
            try:
                p = subprocess.run([node, args.check, "--json", "--modules", args.modules] + outputs,
                                   capture_output=True, timeout=100)
            except subprocess.TimeoutExpired:
                print("FAIL: check.mjs did not finish in 100 s")
                return 1
            try:
                for c in json.loads(p.stdout):
                    checked[c["file"]] = c
            except ValueError:
                print(p.stdout.decode("utf-8", "replace")[-3000:])
                print(p.stderr.decode("utf-8", "replace")[-3000:])
                print("FAIL: check.mjs printed no report (status %d)" % p.returncode)
                return 1

    rows = []
    notes = []
    refused = []
    known = []
    for r in results:
        row = {"file": os.path.relpath(r["fixture"], ROOT), "errors": "", "warnings": "", "objects": "",
               "triangles": "", "materials": "", "box": ""}
        rows.append(row)
        if r["status"] != 0:
            if r["status"] == 1 or r["not_ase"]:
                row["status"] = "refused (%d)" % r["status"]
                message = r["runs"]["glb"]["stderr"].strip().splitlines()
                message = message[-1] if message else ""
                prefix = "aseconvert: %s: " % r["fixture"]
                refused.append("%s: %s" % (row["file"], message[len(prefix):] if message.startswith(prefix) else message))
                # Refused: only a file with nothing to draw.
                if r["aseinfo"] is not None and r["aseinfo"]["faces"] > 0:
                    failures.append("%s: refused, but aseinfo shows %d faces"
                                    % (r["fixture"], r["aseinfo"]["faces"]))
            else:
                row["status"] = "status %s" % r["status"]
            continue
        row["status"] = "converted"
        glb = checked.get(r["runs"]["glb"]["out"])
        gltf = checked.get(r["runs"]["gltf"]["out"])
        if glb is None or gltf is None:
            failures.append("%s: check.mjs did not report on it" % r["fixture"])
            continue
        counts = {"errors": [], "warnings": []}
        invalid = []
        codes = set()
        for ext, c in (("glb", glb), ("gltf", gltf)):
            v = c["validator"]
            if v is None:
                invalid.append("%s: the validator cannot read the .%s: %s"
                               % (r["fixture"], ext, c["validatorFailure"]))
                counts["errors"].append("?")
                counts["warnings"].append("?")
                continue
            counts["errors"].append(str(v["errors"]))
            counts["warnings"].append(str(v["warnings"]))
            bad = [m for m in v["messages"] if m["severity"] in ("error", "warning")]
            codes |= {m["code"] for m in bad}
            if v["errors"] or v["warnings"]:
                invalid.append("%s: .%s: %d errors, %d warnings:\n%s" % (
                    r["fixture"], ext, v["errors"], v["warnings"],
                    "\n".join("    %s %s %s: %s" % (m["severity"], m["code"], m["pointer"], m["message"])
                              for m in bad)))
            others = sorted({m["code"] for m in v["messages"]} - {m["code"] for m in bad})
            if others and ext == "glb":
                notes.append("%s: %s" % (row["file"], ", ".join(
                    "%s x%d" % (code, sum(1 for m in v["messages"] if m["code"] == code)) for code in others)))
            if c["summary"] is None:
                invalid.append("%s: glTF-Transform cannot read the .%s: %s"
                               % (r["fixture"], ext, c["readFailure"]))
        known_codes = KNOWN_INVALID.get(row["file"])
        if known_codes is not None:
            if codes == known_codes and invalid:
                row["status"] = "known finding"
                known.extend(invalid)
                row["errors"] = "/".join(counts["errors"])
                row["warnings"] = "/".join(counts["warnings"])
                continue
            if not invalid:
                failures.append("%s: valid now: take it out of KNOWN_INVALID" % r["fixture"])
            else:
                failures.append("%s: codes %s, KNOWN_INVALID expects %s"
                                % (r["fixture"], sorted(codes), sorted(known_codes)))
        failures.extend(invalid)
        row["errors"] = "/".join(counts["errors"])
        row["warnings"] = "/".join(counts["warnings"])
        a, b = glb["summary"], gltf["summary"]
        if a is None or b is None:
            continue
        if not same_figures(a, b):
            failures.append("%s: the .glb and the .gltf differ:\n    %s\n    %s" % (r["fixture"], a, b))
        if r.get("collision", {}).get("status") == 0:
            c = checked.get(r["collision"]["out"])
            v = c and c["validator"]
            hulls = sorted(o["name"] for o in r["aseinfo"]["object_list"] if o["hull"] and o["faces"] > 0)
            if not v or v["errors"] or v["warnings"]:
                failures.append("%s: --collision: not valid: %s" % (r["fixture"], v and [
                    "%s %s %s" % (m["severity"], m["code"], m["pointer"]) for m in v["messages"]
                    if m["severity"] in ("error", "warning")]))
            elif c["summary"] is None or c["summary"]["objects"] != a["objects"] or c["summary"]["triangles"] != a["triangles"]:
                failures.append("%s: --collision: the scene differs: %s" % (r["fixture"], c["summary"]))
            elif r["collision"]["hull_nodes"] != hulls:
                failures.append("%s: --collision: mesh nodes outside the scene %s, hulls %s"
                                % (r["fixture"], r["collision"]["hull_nodes"], hulls))

        if r["aseinfo"] is None:
            # aseinfo stops on a block that does not hold its count; the
            # converter's reader goes on: nothing of aseinfo's to compare.
            for k in ("objects", "triangles", "materials"):
                row[k] = "%d" % a[k]
            row["box"] = "n/a (aseinfo stops)"
            continue
        want = expected_figures(r["aseinfo"])
        for k in ("objects", "triangles", "materials"):
            if a[k] == want[k]:
                row[k] = "%d" % a[k]
            else:
                row[k] = "%d, aseinfo %d" % (a[k], want[k])
                failures.append("%s: %s %d in the glTF, %d from aseinfo" % (r["fixture"], k, a[k], want[k]))
        if a["materials"] != a["materialsUsed"]:
            failures.append("%s: %d materials, %d of them used" % (r["fixture"], a["materials"], a["materialsUsed"]))
        if boxes_agree(a["box"], want["box"]):
            row["box"] = "yes"
        else:
            row["box"] = "no"
            failures.append("%s: box %s in the glTF, %s from aseinfo" % (r["fixture"], a["box"], want["box"]))

    cols = [("file", "file"), ("status", "status"), ("errors", "errors glb/gltf"),
            ("warnings", "warnings glb/gltf"), ("objects", "objects"), ("triangles", "triangles"),
            ("materials", "materials"), ("box", "box agree")]
    widths = [max(len(title), *(len(r[k]) for r in rows)) for k, title in cols]
    print("| " + " | ".join(t.ljust(w) for (_, t), w in zip(cols, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print("| " + " | ".join(r[k].ljust(w) for (k, _), w in zip(cols, widths)) + " |")
    if refused:
        print("\nRefused (status 1: nothing to convert; 2: not ASE):")
        for line in refused:
            print("  " + line)
    if known:
        print("\nKnown findings (in KNOWN_INVALID until aseconvert is fixed):")
        for line in known:
            print("  " + line)
    if notes:
        print("\nValidator infos and hints (not failures):")
        for line in notes:
            print("  " + line)
    converted = sum(1 for r in results if r["status"] == 0)
    print("\n%d fixtures: %d converted to .glb and .gltf and validated (%d of them known findings), %d refused"
          % (len(results), converted, sum(1 for r in rows if r["status"] == "known finding"), len(refused)))
    if failures:
        print("\nFAIL:")
        for f in failures:
            print("  " + f.replace(ROOT + os.sep, ""))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
