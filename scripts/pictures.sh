#!/usr/bin/env bash
# Saves the sample statue in each render mode as PNG pictures, with the
# viewer's --output: OUT_DIR/sample-textured.png, -wireframe.png, -plain.png;
# and a whole scene, three objects in three colours: OUT_DIR/scene.png.
# Usage: scripts/pictures.sh [OUT_DIR]   (default docs/; needs a build)
# Without a display it runs the viewer on a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out=${1:-docs}
exe=$(cd "$build_dir" && pwd)/aseviewer
mkdir -p "$out"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$out"
fi
for mode in textured wireframe plain; do
  "$exe" --mode "$mode" --output "$out/sample-$mode.png" sample/statue.ase >/dev/null
  echo "$out/sample-$mode.png"
done
"$exe" --angle 30 --output "$out/scene.png" tests/data/three-objects-three-colours.ase >/dev/null
echo "$out/scene.png"
