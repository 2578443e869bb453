#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Then every test runs
# again in a sanitized build (build-asan/), the viewer's real-window tests
# included, so that a read past a buffer, undefined arithmetic or a leak fails
# the run. No display is needed: each real-window test starts a virtual one
# of its own (tests/e2e/drive.py), so they run side by side with the others.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build_dir=${BUILD_DIR:-build}
asan_dir=${build_dir}-asan
# One test more than the cores: the window tests spend part of their time
# waiting on the screen, and two alone left a core idle.
jobs=$(($(nproc) + 1))
status=0
# What each step took, printed at the end.
summary=""
took() { summary+="${summary:+, }$1 $((SECONDS - start)) s"; start=$SECONDS; }

# The glTF checkers for the tests of aseconvert's output (tests/gltf/), into
# the build directory. If npm ci fails, the run goes on and that test fails
# saying so.
gltf_tools() {
  bash tools/gltf-check/install.sh "$1" || { echo "== glTF checkers not installed in $1" >&2; status=1; }
}

start=$SECONDS
bash scripts/build.sh
took build
gltf_tools "$build_dir"
took "glTF checkers"
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs" || status=$?
took tests

# The whole suite again in a sanitized build: unit tests, and the e2e table
# with the viewer in a real window under Xvfb.
BUILD_DIR=$asan_dir ASEVIEWER_SANITIZE=1 bash scripts/build.sh
took "sanitized build"
gltf_tools "$asan_dir"
# Any report ends the process with an abort: never mistaken for the loader's
# own exit status 1. Leak checks stay on (the default); what belongs to Mesa,
# X or SDL is suppressed in tests/sanitizer/lsan.supp. The e2e drivers keep
# Mesa's driver loaded in the viewer, where the leak check needs it (hence
# verify_asan_link_order=0).
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:verify_asan_link_order=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
echo "== Sanitized build: every test"
ctest --test-dir "$asan_dir" --output-on-failure -j"$jobs" || status=$?
took "sanitized tests"

echo "== Times: $summary; in all $SECONDS s"
exit "$status"
