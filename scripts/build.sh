#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Arguments, if any, are the
# targets to build instead of all. ASEVIEWER_SANITIZE=1 builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, compiled by clang: it
# builds them in 60% of g++'s time, its programs start and end faster, and a
# second compiler's warnings come with it. (A build folder keeps the compiler
# it was first configured with.)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
sanitize=OFF
compilers=()
if [ "${ASEVIEWER_SANITIZE:-0}" = 1 ]; then
  sanitize=ON
  [ -f "$build_dir/CMakeCache.txt" ] || compilers=(-DCMAKE_CXX_COMPILER=clang++)
fi
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DASEVIEWER_SANITIZE="$sanitize" "${compilers[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$build_dir" -j"$(nproc)"
fi
