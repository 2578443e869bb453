#!/usr/bin/env bash
# Installs what is missing, builds, and runs the viewer on the sample statue.
# With a display it opens the window (Escape quits). Without one it draws the
# statue once in each render mode on a virtual display and saves the pictures
# into build/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
exe=$(cd "$build_dir" && pwd)/aseviewer

if [ -n "${DISPLAY:-}" ]; then
  # The viewer reads ./statue.ase and ./media/: run it in a copy of sample/.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -R sample/. "$work"
  cd "$work"
  "$exe"
else
  # The pictures of this build only: no older viewer to build for "before".
  BEFORE_BUILD_DIR=none bash scripts/pictures.sh "$build_dir/screenshots"
fi
