#!/usr/bin/env bash
# Saves the pictures in docs/, with the viewer's --output:
#  - the sample statue in each render mode: OUT_DIR/sample-textured.png,
#    -wireframe.png, -plain.png; a whole scene, three objects in three
#    colours: OUT_DIR/scene.png;
#  - an animation as a strip: the turning cube at frames 0, 10, 20 and 30
#    (--frames 0:30:10, so the turntable goes on 5 degrees a picture), seen
#    from 25 degrees above, side by side in OUT_DIR/anim-turning-cube.png
#    (without ImageMagick's convert, the frames are left as
#    OUT_DIR/anim-turning-cube-NN.png);
#  - before and after the viewer took the modelling tool's conventions (v up,
#    the top view of a flat model, smoothing by position): for a square facing
#    the camera with the quadrant texture (quadrant-quad-), a square in the
#    ground plane (quadrant-plane-) and a sphere split at its seam
#    (seam-sphere-), OUT_DIR/NAME-before.png and -after.png;
#  - the scene's lights (a sphere lit from the camera, then under a red omni
#    light, a floor under a blue spot) and the maps drawn (holes cut by an
#    opacity map, a card faded by a graded one, a glow map and a
#    specular-level map): OUT_DIR/pictures/scene-lights.png, opacity-maps.png;
#  - the window with its status line and help panel, taken from the screen:
#    OUT_DIR/window-status-help.png.
# "Before" is the viewer of commit 7ff9c2c: built into a temporary folder from
# that commit (git archive), or taken from BEFORE_BUILD_DIR/aseviewer;
# BEFORE_BUILD_DIR=none, or a clone without that commit, makes no "before".
# Usage: scripts/pictures.sh [OUT_DIR]   (default docs/; needs a build in
# BUILD_DIR, default build/)
# Without a display it runs the viewer on a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out=${1:-docs}
before_commit=7ff9c2c
exe=$(cd "$build_dir" && pwd)/aseviewer
mkdir -p "$out"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$out"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

before=
if [ "${BEFORE_BUILD_DIR:-}" = none ]; then
  :
elif [ -n "${BEFORE_BUILD_DIR:-}" ]; then
  before=$(cd "$BEFORE_BUILD_DIR" && pwd)/aseviewer
elif ! git cat-file -e "$before_commit^{commit}" 2>/dev/null; then
  echo "no \"before\" pictures: commit $before_commit is not in this clone (set BEFORE_BUILD_DIR to a build of it)" >&2
else
  echo "building the viewer of $before_commit (set BEFORE_BUILD_DIR to use a build of it)"
  mkdir "$work/before-src"
  git archive "$before_commit" | tar -x -C "$work/before-src"
  cmake -S "$work/before-src" -B "$work/before-build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/before-build" --target aseviewer >/dev/null
  before=$work/before-build/aseviewer
fi

for mode in textured wireframe plain; do
  "$exe" --mode "$mode" --output "$out/sample-$mode.png" sample/statue.ase >/dev/null
  echo "$out/sample-$mode.png"
done
"$exe" --angle 30 --output "$out/scene.png" tests/data/three-objects-three-colours.ase >/dev/null
echo "$out/scene.png"

# Seen from a little above, the top face shows which way the box turns.
mkdir "$work/strip"
"$exe" tests/data/anim-turning-cube.ase --size 240x180 --elevation 25 --frames 0:30:10 \
  --output "$work/strip/anim-turning-cube-%02d.png" >/dev/null
if command -v convert >/dev/null; then
  convert "$work"/strip/anim-turning-cube-*.png +append "$out/anim-turning-cube.png"
  echo "$out/anim-turning-cube.png"
else
  cp "$work"/strip/anim-turning-cube-*.png "$out/"
  echo "no ImageMagick convert: the frames of the strip are left as $out/anim-turning-cube-NN.png" >&2
fi

# The fixtures name quadrants.bmp, which the tests make: make it beside them.
models=$work/models
mkdir "$models"
cp tests/data/textured-quad.ase tests/data/quadrant-plane-ground.ase tests/data/seam-sphere-split.ase "$models"
python3 -c 'import sys; sys.path.insert(0, "tests/e2e"); import drive; sys.stdout.buffer.write(drive.quadrants_bmp())' \
  >"$models/quadrants.bmp"
out_abs=$(cd "$out" && pwd)

# picture NAME MODEL [OPTIONS...]: NAME-before.png and NAME-after.png of MODEL.
# The viewer's folder is the models' so that the old one finds the texture too.
picture() {
  local name=$1 model=$2
  shift 2
  for when in before after; do
    local viewer=$exe
    if [ "$when" = before ]; then
      [ -n "$before" ] || continue
      viewer=$before
    fi
    (cd "$models" && "$viewer" "$model" "$@" --output "$out_abs/$name-$when.png" >/dev/null)
    echo "$out/$name-$when.png"
  done
}
picture quadrant-quad textured-quad.ase
picture quadrant-plane quadrant-plane-ground.ase
picture seam-sphere seam-sphere-split.ase --angle -90

# The scene's lights and the maps drawn (docs/pictures/): scenes written by
# the window tests' own helpers, 320 x 240 each, side by side.
lights=$work/lights
mkdir -p "$lights/media" "$out/pictures"
python3 - "$lights" <<'PY'
import os, sys
sys.path.insert(0, "tests/e2e")
import drive
at = sys.argv[1]
ball = drive.ase_scene(drive.WHITE, [("Ball",) + drive.sphere()],
                       drive.light_block("Red", "Omni", (6, -6, 0), (1, 0, 0), 1.0))
ground = drive.ase_scene(drive.WHITE, [("Floor",) + drive.floor()], drive.light_block(
    "Blue", "Target", (0, 0, 10), (0, 0, 1), 1.0, "\t\t*LIGHT_HOTSPOT 30.0000\n\t\t*LIGHT_FALLOFF 40.0000\n",
    target=(0, 0, 0)))
for name, text in (("ball.ase", ball), ("floor.ase", ground)):
    with open(os.path.join(at, name), "wb") as f:
        f.write(text)
PY
"$exe" "$lights/ball.ase" --size 320x240 --elevation 0 --output "$lights/1.png" >/dev/null
"$exe" "$lights/ball.ase" --size 320x240 --elevation 0 --lights scene --output "$lights/2.png" >/dev/null
"$exe" "$lights/floor.ase" --size 320x240 --elevation 90 --lights scene --output "$lights/3.png" >/dev/null 2>&1
cp tests/data/opacity-binary-holes.ase tests/data/opacity-graded-fade.ase \
  tests/data/glow-map-sign-and-glossy-fade-panel.ase "$lights/"
cp tests/data/media/checker.bmp tests/data/media/holes-mask.png tests/data/media/fade-mask.png \
  tests/data/media/neon-quadrants.png "$lights/media/"
"$exe" "$lights/opacity-binary-holes.ase" --size 320x240 --background 0,0,255 --output "$lights/4.png" >/dev/null 2>&1
"$exe" "$lights/opacity-graded-fade.ase" --size 320x240 --background 1,1,1 --output "$lights/5.png" >/dev/null 2>&1
"$exe" "$lights/glow-map-sign-and-glossy-fade-panel.ase" --size 320x240 --output "$lights/6.png" >/dev/null 2>&1
if command -v convert >/dev/null; then
  convert "$lights"/1.png "$lights"/2.png "$lights"/3.png +append "$out/pictures/scene-lights.png"
  convert "$lights"/4.png "$lights"/5.png "$lights"/6.png +append "$out/pictures/opacity-maps.png"
  echo "$out/pictures/scene-lights.png"
  echo "$out/pictures/opacity-maps.png"
fi

# The window as a user sees it: the sample statue paused, its status line
# along the bottom and the help panel (H) over it, taken from the screen.
if command -v xdotool >/dev/null && command -v import >/dev/null; then
  "$exe" sample/statue.ase --angle 30 >"$work/window.log" 2>&1 &
  viewer_pid=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$viewer_pid" 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -n "$window" ]; then
    # No window manager: keys go to the window under the pointer.
    xdotool mousemove --window "$window" 400 300
    sleep 1.5
    xdotool key space h
    sleep 0.5
    import -window "$window" "$out/window-status-help.png"
    echo "$out/window-status-help.png"
    xdotool key Escape
  else
    echo "no window of the viewer to take a picture of" >&2
    kill "$viewer_pid" 2>/dev/null || true
  fi
  wait "$viewer_pid" || true
else
  echo "no xdotool or ImageMagick import: no picture of the window" >&2
fi
