#!/usr/bin/env bash
# Opens and closes the viewer's window on a fresh virtual display, RUNS times
# in a row (default 30), each as the README writes it: a new `xvfb-run -a`
# per run, with the server's default of resetting when its last client
# leaves. Prints one line per failure and the count that drew their picture.
# Not a CI test: run it by hand after touching the window's start-up.
# Usage: scripts/headless.sh [RUNS]   (needs a build; BUILD_DIR as elsewhere)
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
runs=${1:-30}
exe=$(cd "$build_dir" && pwd)/aseviewer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ok=0
for i in $(seq 1 "$runs"); do
  rm -f "$work/out.png"
  if timeout 60 xvfb-run -a "$exe" --output "$work/out.png" sample/statue.ase >"$work/stdout" 2>"$work/stderr" &&
    [ -s "$work/out.png" ]; then
    ok=$((ok + 1))
  else
    echo "run $i failed (status $?): $(tr '\n' ' ' <"$work/stderr") $(grep -h "^Couldn't" "$work/stdout" | tr '\n' ' ')"
  fi
done
echo "$ok of $runs runs opened the window and wrote the picture"
[ "$ok" -eq "$runs" ]
