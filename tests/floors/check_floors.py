#!/usr/bin/env python3
"""The floors of src/ and who may include whom: each floor includes only its
own headers and those of the floors below it, tools never the drawing, the
app or the viewer, and no chain of includes comes back to where it started.
The build holds the first rule through include paths; this also catches a
relative path (#include "../gl/camera.h") and a loop inside one floor."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
src = root / "src"

# What each floor may include besides itself.
below = {
    "base": [],
    "format": ["base"],
    "classic": ["format", "base"],
    "scene": ["classic", "format", "base"],
    "frontend": ["base"],
    "gl": ["scene", "frontend", "classic", "format", "base"],
    "app": ["gl", "scene", "frontend", "classic", "format", "base"],
    "classic/main": ["app", "gl", "scene", "frontend", "classic", "format", "base"],
}
tools_may = ["scene", "frontend", "classic", "format", "base"]


def floor_of(path):
    rel = path.relative_to(src).parent.as_posix()
    return rel if rel in below else None


headers = {}  # file name -> (floor, path)
sources = []
for p in sorted(src.rglob("*")):
    if p.suffix not in (".h", ".cpp"):
        continue
    f = floor_of(p)
    if f is None:
        print(f"{p.relative_to(root)}: in no floor")
        sys.exit(1)
    sources.append((f, p))
    if p.suffix == ".h":
        if p.name in headers:
            print(f"{p.relative_to(root)}: a header of that name is in {headers[p.name][0]} too")
            sys.exit(1)
        headers[p.name] = (f, p)

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
problems = []
edges = {}
for f, p in sources:
    edges[p] = []
    for name in include.findall(p.read_text(encoding="utf-8", errors="replace")):
        if "/" in name:
            problems.append(f"{p.relative_to(root)}: includes \"{name}\" by a path; name the header alone")
            continue
        if name not in headers:
            continue  # a library's header (SDL.h and friends)
        g, h = headers[name]
        if g != f and g not in below[f]:
            problems.append(f"{p.relative_to(root)} ({f}) includes {name} from {g}, which is not below it")
        edges[p].append(h)

for p in sorted((root / "tools").rglob("*")):
    if p.suffix not in (".h", ".cpp"):
        continue
    for name in include.findall(p.read_text(encoding="utf-8", errors="replace")):
        if name in headers and headers[name][0] not in tools_may:
            problems.append(f"{p.relative_to(root)} includes {name} from {headers[name][0]}: tools stay below the drawing")

# Include loops, file by file.
state = {}


def visit(p, trail):
    state[p] = 1
    for q in edges.get(p, []):
        if state.get(q) == 1:
            loop = trail[trail.index(q):] + [q] if q in trail else [p, q]
            problems.append("include loop: " + " -> ".join(x.name for x in loop))
        elif state.get(q) is None:
            visit(q, trail + [q])
    state[p] = 2


for p in edges:
    if state.get(p) is None:
        visit(p, [p])

for line in problems:
    print(line)
print(f"{len(sources)} files in {len(below)} floors; {len(problems)} problems")
sys.exit(1 if problems else 0)
