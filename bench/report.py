#!/usr/bin/env python3
"""Prints the benchmark table from one run's results, as Markdown.

    python3 bench/report.py RESULTS_DIR MODEL_STEM...

RESULTS_DIR holds load.json (bench_load), draw-STEM.json (bench_draw),
peak.txt (lines "STEM TOOL seconds=S peak_kib=K status=N minflt=F" from
bench_peak), conversion.txt (lines of the same form, several per tool, taking
turns; STEM.glb and STEM-assimp.glb are the files written) and scaling.txt
(the same, torus-1m and torus-10m taking turns). With no MODEL_STEM, only the
scaling table.
Every ratio divides two figures of this same run.
"""

import json
import os
import statistics
import sys


def load_runs(path):
    """{name without its flag parts: real time in ms}: the median when
    repeated, the least where the benchmark reports one."""
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    samples, medians, least = {}, {}, {}
    for b in data["benchmarks"]:
        name = "/".join(p for p in b["run_name"].split("/") if ":" not in p)
        ms = b["real_time"] * scale[b["time_unit"]]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = ms
            elif b.get("aggregate_name") == "min":
                least[name] = ms
        else:
            samples.setdefault(name, []).append(ms)
    runs = {name: statistics.median(v) for name, v in samples.items()}
    runs.update(medians)
    runs.update(least)
    return runs


def read_runs(path):
    """{(stem, tool): [each run's fields]} from lines "STEM TOOL KEY=VALUE..."."""
    runs = {}
    if os.path.exists(path):
        for line in open(path):
            parts = line.split()
            if len(parts) < 3:
                continue
            fields = dict(p.split("=", 1) for p in parts[2:])
            runs.setdefault((parts[0], parts[1]), []).append(fields)
    return runs


def load_peaks(path, field=None):
    """{(stem, tool): (seconds, peak MiB)}, each the median of the runs; with
    field, {(stem, tool): that field's median} instead."""
    runs = read_runs(path)
    if field is not None:
        return {k: statistics.median(float(f[field]) for f in v) for k, v in runs.items() if field in v[0]}
    return {k: (statistics.median(float(f["seconds"]) for f in v), statistics.median(int(f["peak_kib"]) for f in v) / 1024.0)
            for k, v in runs.items()}


def median_field(runs, field):
    """The median of a field over runs, or None where a run lacks it."""
    if not runs or any(field not in f for f in runs):
        return None
    return statistics.median(float(f[field]) for f in runs)


def fmt_faults(faults):
    """Minor page faults, in thousands from 1,000 on."""
    if faults is None:
        return "-"
    if faults < 1000:
        return "%.0f" % faults
    return ("%.1fk" if faults < 10000 else "%.0fk") % (faults / 1000.0)


def fmt_ms(ms):
    if ms is None:
        return "-"
    return "%.0f" % ms if ms >= 100 else ("%.1f" % ms if ms >= 10 else "%.2f" % ms)


def ratio(a, b):
    return "%.1f×" % (a / b) if a is not None and b else "-"


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    results, stems = argv[1], argv[2:]
    if not stems:
        scaling_table(results)
        lod_table(results, stems)
        goals_table(results, stems)
        return
    load = load_runs(os.path.join(results, "load.json"))
    peaks = load_peaks(os.path.join(results, "peak.txt"))

    print("| model | load (aseObject) | flat parse | load ÷ flat | aseinfo process | aseinfo peak | flat parse peak "
          "| mode 0 textured: viewer / flat | mode 1 wireframe | mode 2 plain |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for stem in stems:
        whole = load.get("load/" + stem)
        flat = load.get("flat_parse/" + stem)
        info = peaks.get((stem, "aseinfo"))
        flat_peak = peaks.get((stem, "flat"))
        draw = load_runs(os.path.join(results, "draw-%s.json" % stem))
        cells = [stem,
                 "%s ms" % fmt_ms(whole), "%s ms" % fmt_ms(flat), ratio(whole, flat),
                 "%.2f s" % info[0] if info else "-",
                 "%.0f MiB" % info[1] if info else "-",
                 "%.0f MiB" % flat_peak[1] if flat_peak else "-"]
        for mode in range(3):
            viewer = draw.get("draw/drawGL_ase/mode%d/%s" % (mode, stem))
            fed = draw.get("draw/flat_feed/mode%d/%s" % (mode, stem))
            cells.append("%s / %s ms = %s" % (fmt_ms(viewer), fmt_ms(fed), ratio(viewer, fed)))
        print("| " + " | ".join(cells) + " |")

    print()
    print("Whole scene (drawGL_scene, the indexed mesh slot by slot) against the same flat feed:")
    print()
    print("| model | mode 0 textured: scene / flat | mode 1 wireframe | mode 2 plain |")
    print("|---|---|---|---|")
    for stem in stems:
        draw = load_runs(os.path.join(results, "draw-%s.json" % stem))
        cells = [stem]
        for mode in range(3):
            scene = draw.get("draw/drawGL_scene/mode%d/%s" % (mode, stem))
            fed = draw.get("draw/flat_feed/mode%d/%s" % (mode, stem))
            cells.append("%s / %s ms = %s" % (fmt_ms(scene), fmt_ms(fed), ratio(scene, fed)))
        print("| " + " | ".join(cells) + " |")

    print()
    print("Both cores: the read-and-split of the file (the floor of any reader) and whole aseinfo, whole processes;")
    print("in this process, the exact reader, the scene reader (the least of five) and the mesh builder (the least")
    print("of five) on one thread and on two, and both readers as they were token by token; then the scene and")
    print("its mesh in a fresh process, with its peak memory:")
    print()
    print("| model | read-and-split | aseinfo process | aseinfo ÷ split | load (aseObject) tokens / 1 thread / 2 threads "
          "| read_scene tokens / 1 thread / 2 threads | two-thread parse: 1 ÷ 2 threads | build_scene_mesh 1 / 2 threads "
          "| scene + mesh process tokens / 1 / 2 threads | its peak |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for stem in stems:
        split = peaks.get((stem, "split"))
        info = peaks.get((stem, "aseinfo"))
        exact = [load.get("load_tokens/" + stem), load.get("load_1thread/" + stem), load.get("load/" + stem)]
        scene = [load.get("read_scene_%s/%s" % (s, stem)) for s in ("tokens", "1thread", "2threads")]
        mesh = [load.get("build_mesh_%s/%s" % (s, stem)) for s in ("1thread", "2threads")]
        whole = [peaks.get((stem, "scene-" + m)) for m in ("tokens", "1", "2")]
        cells = [stem,
                 "%.3f s" % split[0] if split else "-",
                 "%.3f s" % info[0] if info else "-",
                 ratio(info[0], split[0]) if info and split else "-",
                 " / ".join(fmt_ms(t) for t in exact) + " ms",
                 " / ".join(fmt_ms(t) for t in scene) + " ms",
                 ratio(scene[1], scene[2]),
                 " / ".join(fmt_ms(t) for t in mesh) + " ms",
                 " / ".join("%.3f" % w[0] if w else "-" for w in whole) + " s",
                 " / ".join("%.0f" % w[1] if w else "-" for w in whole) + " MiB"]
        print("| " + " | ".join(cells) + " |")

    boxes = load_runs(os.path.join(results, "load-boxes.json"))
    if boxes:
        scene = [boxes.get("read_scene_%s/boxes-20k" % s) for s in ("tokens", "1thread", "2threads")]
        mesh = [boxes.get("build_mesh_%s/boxes-20k" % s) for s in ("1thread", "2threads")]
        print()
        print("| boxes-20k (20,000 objects of 12 faces) | read_scene tokens / 1 thread / 2 threads "
              "| build_scene_mesh 1 / 2 threads |")
        print("|---|---|---|")
        print("| | " + " / ".join(fmt_ms(t) for t in scene) + " ms | " + " / ".join(fmt_ms(t) for t in mesh) + " ms |")

    skeleton = os.path.join(results, "draw-skeleton-26.json")
    if os.path.exists(skeleton):
        draw = load_runs(skeleton)
        print()
        print("An animation playing (posed a frame further each frame) against the same scene still:")
        print()
        print("| model | mode 0 textured: playing / still | mode 1 wireframe | mode 2 plain |")
        print("|---|---|---|---|")
        cells = ["skeleton-26"]
        for mode in range(3):
            playing = draw.get("draw/scene_playing/mode%d/skeleton-26" % mode)
            still = draw.get("draw/drawGL_scene/mode%d/skeleton-26" % mode)
            cells.append("%s / %s ms = %s" % (fmt_ms(playing), fmt_ms(still), ratio(playing, still)))
        print("| " + " | ".join(cells) + " |")

    print()
    print("Load phases (ms; the constructor's steps in its order, and one keyword count):")
    print()
    names = sorted({n.split("/")[1] for n in load if n.startswith("phase/")})
    print("| model | " + " | ".join(n.split("_", 1)[1] for n in names) + " | sum | rechercher_nb_occurences |")
    print("|---|" + "---|" * (len(names) + 2))
    for stem in stems:
        times = [load.get("phase/%s/%s" % (n, stem)) for n in names]
        total = sum(t for t in times if t is not None) if any(t is not None for t in times) else None
        count = load.get("rechercher_nb_occurences/" + stem)
        print("| " + " | ".join([stem] + [fmt_ms(t) for t in times] + [fmt_ms(total), fmt_ms(count)]) + " |")

    faults_table(results, stems)
    lod_table(results, stems)
    conversion_table(results, stems)
    scaling_table(results)
    goals_table(results, stems)


def faults_table(results, stems):
    """Minor page faults of each whole process (bench_peak), medians."""
    runs = read_runs(os.path.join(results, "peak.txt"))
    tools = ["aseinfo", "split", "flat", "scene-tokens", "scene-1", "scene-2"]
    print()
    print("Minor page faults (first touches of pages: fresh memory, the mapped file), whole processes, medians:")
    print()
    print("| model | " + " | ".join(tools) + " |")
    print("|---|" + "---|" * len(tools))
    for stem in stems:
        print("| " + " | ".join([stem] + [fmt_faults(median_field(runs.get((stem, t)), "minflt")) for t in tools]) + " |")


def scaling_table(results):
    """torus-10m against torus-1m, each program's time and peak, the two
    models taking turns in one run: ten times the faces should cost at most
    11 times the time and 10 times the peak."""
    runs = read_runs(os.path.join(results, "scaling.txt"))
    if not runs:
        return
    print()
    print("Ten times the faces: torus-10m against torus-1m, each program a fresh process, medians of %d runs "
          "taking turns (the minor faults beside):" % max(len(v) for v in runs.values()))
    print()
    print("| program | 1M time | 10M time | 10M ÷ 1M (goal ≤ 11×) | 1M peak | 10M peak | 10M ÷ 1M (goal ≤ 10×) "
          "| minor faults 1M / 10M |")
    print("|---|---|---|---|---|---|---|---|")
    for tool in ("aseinfo", "aseconvert", "aseviewer"):
        one, ten = runs.get(("torus-1m", tool)), runs.get(("torus-10m", tool))
        if not one or not ten:
            continue
        t1, t10 = median_field(one, "seconds"), median_field(ten, "seconds")
        p1, p10 = median_field(one, "peak_kib") / 1024.0, median_field(ten, "peak_kib") / 1024.0
        name = tool + (" --output" if tool == "aseviewer" else "")
        time_ratio, peak_ratio = t10 / t1, p10 / p1
        cells = [name, "%.2f s" % t1, "%.2f s" % t10,
                 "**%.1f×** %s" % (time_ratio, "met" if time_ratio <= 11 else "not met"),
                 "%.0f MiB" % p1, "%.0f MiB" % p10,
                 "**%.1f×** %s" % (peak_ratio, "met" if peak_ratio <= 10 else "not met"),
                 "%s / %s" % (fmt_faults(median_field(one, "minflt")), fmt_faults(median_field(ten, "minflt")))]
        print("| " + " | ".join(cells) + " |")


def lod_stems(results, stems):
    """The models bench_lod turned: those of the run, and torus-10m with the scaling."""
    extra = [] if "torus-10m" in stems or not os.path.exists(os.path.join(results, "scaling.txt")) else ["torus-10m"]
    return list(stems) + extra


def lod_figures(results, stem):
    path = os.path.join(results, "lod-%s.txt" % stem)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return dict(line.split() for line in f if len(line.split()) == 2)


def goals_table(results, stems):
    """Each goal beside its yardstick, every figure from this run."""
    rows = []

    def row(goal, figure, yardstick, met):
        rows.append("| %s | %s | %s | %s |" % (goal, figure, yardstick, "met" if met else "**not met**"))

    peaks = read_runs(os.path.join(results, "peak.txt"))
    info, split = peaks.get(("torus-1m", "aseinfo")), peaks.get(("torus-1m", "split"))
    if info and split:
        a, b = median_field(info, "seconds"), median_field(split, "seconds")
        row("aseinfo on 1M ≤ 2.5× the read-and-split", "%.3f s = %.1f×" % (a, a / b),
            "read-and-split %.3f s" % b, a <= 2.5 * b)
    first = {}
    log = os.path.join(results, "first-picture.log")
    if os.path.exists(log):
        for line in open(log):
            parts = line.split()
            if len(parts) > 2 and parts[1] == "first_picture":
                first[parts[0]] = dict(p.split("=", 1) for p in parts[2:])
    small, large = first.get("cube-12"), first.get("torus-1m")
    if small and large:
        ds, dl = float(small["seconds"]), float(large["seconds"])
        row("first picture of 1M within 1 s of a 12-face model's (`--output`)", "%.2f s, +%.2f s" % (dl, dl - ds),
            "12 faces: %.2f s" % ds, dl - ds <= 1.0)
        for key, what in (("peak_kib", "`--output`"), ("window_peak_kib", "a window, its simplified mesh made")):
            if key in large:
                mb = int(large[key]) * 1024 / 1e6
                row("viewer peak on 1M < 200 MB (%s)" % what, "%.0f MB" % mb, "200 MB", mb < 200)
    scaling = read_runs(os.path.join(results, "scaling.txt"))
    for tool in ("aseinfo", "aseconvert", "aseviewer"):
        one, ten = scaling.get(("torus-1m", tool)), scaling.get(("torus-10m", tool))
        if not one or not ten:
            continue
        name = tool + (" --output" if tool == "aseviewer" else "")
        t1, t10 = median_field(one, "seconds"), median_field(ten, "seconds")
        p1, p10 = median_field(one, "peak_kib"), median_field(ten, "peak_kib")
        row("%s on 10M ≤ 11× its 1M time" % name, "%.2f s = %.1f×" % (t10, t10 / t1), "1M: %.2f s" % t1,
            t10 <= 11 * t1)
        row("%s on 10M ≤ 10× its 1M peak" % name, "%.0f MiB = %.1f×" % (p10 / 1024, p10 / p1),
            "1M: %.0f MiB" % (p1 / 1024), p10 <= 10 * p1)
    for stem in lod_stems(results, stems):
        fig = lod_figures(results, stem)
        if not fig or stem == "torus-100k":
            continue
        for mode in ("textured", "wireframe", "plain"):
            full, light = float(fig.get("fps_full_" + mode, 0)), float(fig.get("fps_simplified_" + mode, 0))
            row("%s turning %s ≥ 20 frames a second (`--lod auto`)" % (stem, mode), "%.1f fps" % light,
                "the full mesh: %.1f fps" % full, light >= 20)
        share = float(fig.get("silhouette_differ_worst", 1))
        row("%s simplified outline within 2 %% of the full one" % stem, "%.2f %% (worst of 12 views)" % (100 * share),
            "the full mesh's outline", share <= 0.02)
    if not rows:
        return
    print()
    print("Goals, each beside its yardstick from this run:")
    print()
    print("| goal | figure | yardstick | |")
    print("|---|---|---|---|")
    for r in rows:
        print(r)


def lod_table(results, stems):
    """bench_lod's lines: the model turning drawn whole and simplified in the
    same run, the simplification's time and the outline's pixels that differ."""
    rows = []
    for stem in lod_stems(results, stems):
        path = os.path.join(results, "lod-%s.txt" % stem)
        if not os.path.exists(path):
            continue
        with open(path) as f:
            fig = dict(line.split() for line in f if len(line.split()) == 2)
        rows.append((stem, fig))
    if not rows:
        return
    print()
    print("Turning (goal: 20 frames a second with --lod auto), the full mesh and the simplified one taking turns "
          "in one run; the simplification on its thread; the outline's pixels that differ at 12 views:")
    print()
    print("| model | faces: full / simplified | simplified in | textured fps: full / simplified | wireframe | plain "
          "| outline differs (all views, worst) |")
    print("|---|---|---|---|---|---|---|")
    for stem, fig in rows:
        cells = [stem, "%s / %s" % (fig.get("faces", "-"), fig.get("simplified_faces", "-")),
                 "%s s" % fig.get("simplify_seconds", "-")]
        for mode in ("textured", "wireframe", "plain"):
            full, light = float(fig.get("fps_full_" + mode, 0)), float(fig.get("fps_simplified_" + mode, 0))
            cells.append("%.1f / %.1f (%s)" % (full, light, "%.1f×" % (light / full) if full else "-"))
        cells.append("%.2f %% (%.2f %%)" % (100 * float(fig.get("silhouette_differ_share", 0)),
                                           100 * float(fig.get("silhouette_differ_worst", 0))))
        print("| " + " | ".join(cells) + " |")


def conversion_table(results, stems):
    """aseconvert beside assimp export -fglb2: medians of the runs, and the
    median of each run's ratio (the two ran back to back)."""
    raw = read_runs(os.path.join(results, "conversion.txt"))
    runs = {k: [(float(f["seconds"]), int(f["peak_kib"]) / 1024.0) for f in v] for k, v in raw.items()}
    if not runs:
        return
    print()
    print("Conversion to .glb, a fresh process each run, taking turns with the common converter "
          "(median of %d runs each):" % max(len(v) for v in runs.values()))
    print()
    print("| model | aseconvert | assimp export -fglb2 | aseconvert ÷ assimp | aseconvert peak | assimp peak "
          "| .glb: ours / assimp | minor faults: ours / assimp |")
    print("|---|---|---|---|---|---|---|---|")

    def size(name):
        p = os.path.join(results, name)
        return "%.1f MB" % (os.path.getsize(p) / 1e6) if os.path.exists(p) else "-"

    for stem in stems:
        ours, theirs = runs.get((stem, "aseconvert")), runs.get((stem, "assimp"))
        if not ours or not theirs:
            continue
        ratios = [a[0] / b[0] for a, b in zip(ours, theirs) if b[0] > 0]
        cells = [stem,
                 "%.2f s" % statistics.median(r[0] for r in ours),
                 "%.2f s" % statistics.median(r[0] for r in theirs),
                 "%.2f×" % statistics.median(ratios) if ratios else "-",
                 "%.0f MiB" % statistics.median(r[1] for r in ours),
                 "%.0f MiB" % statistics.median(r[1] for r in theirs),
                 "%s / %s" % (size(stem + ".glb"), size(stem + "-assimp.glb")),
                 "%s / %s" % (fmt_faults(median_field(raw.get((stem, "aseconvert")), "minflt")),
                              fmt_faults(median_field(raw.get((stem, "assimp")), "minflt")))]
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv)
