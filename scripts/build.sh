#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Arguments, if any, are the
# targets to build instead of all. ASEVIEWER_SANITIZE=1 builds with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
sanitize=OFF
if [ "${ASEVIEWER_SANITIZE:-0}" = 1 ]; then sanitize=ON; fi
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DASEVIEWER_SANITIZE="$sanitize" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$build_dir" -j"$(nproc)"
fi
