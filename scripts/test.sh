#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Then every test runs
# again in a sanitized build (build-asan/, built while the first tests run),
# the viewer's real-window tests included, so that a read past a buffer, undefined arithmetic or a leak fails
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
# What each step took, printed at the end: seconds of wall time, and the
# processor seconds of the processes it waited for (user and system; a
# figure that another load on the machine barely changes).
summary=""
cpu_before=0
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
cpu_seconds() {
  # Sets cpu from the second line of `times`: the children's user and system
  # time, as 1m2.345s. (Not in $(...): a subshell counts no children.)
  times >"$times_file"
  cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%d", t }' "$times_file")
}
took() {
  cpu_seconds
  summary+="${summary:+, }$1 $((SECONDS - start)) s ($((cpu - cpu_before)) s CPU)"
  start=$SECONDS cpu_before=$cpu
}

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

# The whole suite again in a sanitized build: unit tests, and the e2e table
# with the viewer in a real window under Xvfb. It builds while the plain
# tests run, at the lowest priority: the window tests spend most of their
# time waiting on the screen, and the build takes the cores they leave,
# hardly any from a test that wants them (which keeps the tests' timing).
# Its output is shown once the tests are done.
mkdir -p "$asan_dir"
asan_log=$asan_dir/build.log
BUILD_DIR=$asan_dir ASEVIEWER_SANITIZE=1 nice -n 19 bash scripts/build.sh >"$asan_log" 2>&1 &
asan_build=$!
ctest --test-dir "$build_dir" --output-on-failure -j"$jobs" || status=$?
took tests
# The rest of the build at the ordinary priority, where that is allowed (it
# is for root): on a machine shared with other work it would crawl at 19.
renice_tree() {
  local child
  renice -n 0 -p "$1" >/dev/null 2>&1 || return 0
  for child in $(pgrep -P "$1" || true); do renice_tree "$child"; done
}
command -v pgrep >/dev/null && renice_tree "$asan_build"
asan_status=0
wait "$asan_build" || asan_status=$?
cat "$asan_log"
if [ "$asan_status" -ne 0 ]; then
  echo "== The sanitized build failed (status $asan_status)" >&2
  exit "$asan_status"
fi
took "sanitized build (beyond the tests)"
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

cpu_seconds
echo "== Times: $summary; in all $SECONDS s ($cpu s CPU)"
exit "$status"
