#!/usr/bin/env bash
# Installs the glTF checkers (the Khronos validator, glTF-Transform) with
# `npm ci` into BUILD_DIR/gltf-check/node_modules, the npm cache beside them:
# nothing outside the build directory. Skipped when the lockfile is the one
# last installed there.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -ne 1 ]; then
  echo "usage: tools/gltf-check/install.sh BUILD_DIR" >&2
  exit 2
fi
dest=$1/gltf-check
src=tools/gltf-check
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "gltf-check: node and npm are needed (bash scripts/deps.sh installs them)" >&2
  exit 1
fi
mkdir -p "$dest"
if [ -d "$dest/node_modules" ] && cmp -s "$src/package-lock.json" "$dest/installed-lock.json"; then
  exit 0
fi
cp "$src/package.json" "$src/package-lock.json" "$dest/"
rm -f "$dest/installed-lock.json"
if ! (cd "$dest" && npm ci --no-audit --no-fund --cache "$PWD/npm-cache"); then
  # Nothing half installed left for the test to run on.
  rm -rf "$dest/node_modules"
  echo "gltf-check: npm ci failed in $dest; the glTF test fails until it succeeds" >&2
  exit 1
fi
cp "$src/package-lock.json" "$dest/installed-lock.json"
