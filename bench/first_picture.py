#!/usr/bin/env python3
"""Time to the first picture of a large model against a 12-face one, each in a
fresh process, runs alternating, medians:

  - `aseviewer --output`: wall time and peak resident memory of the whole
    process (through bench_peak run);
  - a window: from the start of the process to the first screen grab of its
    window that shows lit pixels (grabs every few milliseconds, so the figure
    carries the grab's own time, the same for both models), and the window's
    peak resident memory once the large model's simplified mesh is made.

    python3 bench/first_picture.py BUILD_DIR SMALL.ase LARGE.ase [RUNS]

Needs a display (run it under xvfb-run) and xdotool and ImageMagick's import.
Prints Markdown rows, and `STEM first_picture seconds=S peak_kib=K` lines to
standard error for the logs.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

LIT = 40


def output_run(build, model, picture):
    line = subprocess.run([os.path.join(build, "bench", "bench_peak"), "run", os.devnull,
                           os.path.join(build, "aseviewer"), "--output", picture, model],
                          check=True, capture_output=True, text=True).stdout
    fields = dict(f.split("=") for f in line.split())
    if fields["status"] != "0":
        sys.exit("aseviewer --output %s: status %s" % (model, fields["status"]))
    return float(fields["seconds"]), int(fields["peak_kib"])


def lit(ppm):
    fields = ppm.split(maxsplit=4)
    rgb = fields[4]
    return any(b > LIT for b in rgb[::97])


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def window_run(build, model, simplified):
    """Seconds to the window's first lit frame, and the process's peak once
    the model's simplified mesh is made (`simplified`: the report then says
    so) or at the first frame."""
    start = time.monotonic()
    report = tempfile.TemporaryFile()
    proc = subprocess.Popen(["stdbuf", "-oL", os.path.join(build, "aseviewer"), model], stdout=report,
                            stderr=subprocess.DEVNULL)
    try:
        window = None
        first = None
        while time.monotonic() - start < 60:
            if window is None:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)],
                                       capture_output=True, text=True).stdout.split()
                window = found[0] if found else None
            if window is not None:
                grab = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True)
                if grab.returncode == 0 and grab.stdout.startswith(b"P6") and lit(grab.stdout):
                    first = time.monotonic() - start
                    break
            time.sleep(0.005)
        if first is None:
            sys.exit("no lit frame of %s within 60 s" % model)
        while simplified and time.monotonic() - start < 120:
            report.seek(0)
            if b"\nSimplified: " in report.read():
                break
            time.sleep(0.1)
        else:
            if simplified:
                sys.exit("%s: no simplified mesh within 120 s" % model)
        return first, peak_kib(proc.pid)
    finally:
        proc.terminate()
        proc.wait()
        report.close()


def main():
    build, small, large = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    picture = os.path.join(build, "results", "first-picture.png")
    times = {small: [], large: []}
    peaks = {small: [], large: []}
    frames = {small: [], large: []}
    window_peaks = {small: [], large: []}
    for _ in range(runs):
        for model in (small, large):
            seconds, peak = output_run(build, model, picture)
            times[model].append(seconds)
            peaks[model].append(peak)
            first, window_peak = window_run(build, model, model == large)
            frames[model].append(first)
            window_peaks[model].append(window_peak)
    med = {m: (statistics.median(times[m]), max(peaks[m]), statistics.median(frames[m])) for m in times}
    for m in (small, large):
        stem = os.path.splitext(os.path.basename(m))[0]
        print("%s first_picture seconds=%.3f peak_kib=%d window_seconds=%.3f window_peak_kib=%d"
              % ((stem,) + med[m] + (max(window_peaks[m]),)), file=sys.stderr)
    (ts, ps, fs), (tl, pl, fl) = med[small], med[large]
    wl = max(window_peaks[large])
    print("| model | `aseviewer --output` | peak | a window's first lit frame | the window's peak |")
    print("|---|---|---|---|---|")
    for m in (small, large):
        t, p, f = med[m]
        print("| %s | %.2f s | %d MiB | %.2f s | %d MiB |" % (os.path.basename(m), t, p // 1024, f,
                                                           max(window_peaks[m]) // 1024))
    # The goal is in megabytes: 200 MB is 190.7 MiB. The window's peak is
    # taken once its simplified mesh is made.
    print("| large − small | %.2f s (goal ≤ 1.0 s) | %d MiB = %d MB (goal < 200 MB) | %.2f s "
          "| %d MiB = %d MB, simplified mesh made (goal < 200 MB) |"
          % (tl - ts, pl // 1024, pl * 1024 // 1000000, fl - fs, wl // 1024, wl * 1024 // 1000000))


if __name__ == "__main__":
    main()
