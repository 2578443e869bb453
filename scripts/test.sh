#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The tests that open
# a real window share one virtual display when there is no display. Then the
# model tests run again in a sanitized build (build-asan/), so that a read past
# a buffer or undefined arithmetic in the reader fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
asan_dir=${build_dir}-asan

status=0
if [ -z "${DISPLAY:-}" ]; then
  # -noreset: SDL probes the display and reconnects; a server that resets
  # when its last client leaves drops that second connection.
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" || status=$?
else
  ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" || status=$?
fi

# Only what the model tests need: no viewer, no window.
BUILD_DIR=$asan_dir ASEVIEWER_SANITIZE=1 bash scripts/build.sh asemodel aseinfo model_tests differential_tests
# Any report ends the process with an abort: never mistaken for the loader's
# own exit status 1. Leak checks stay on (the default).
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
echo "== Sanitized build: model tests"
ctest --test-dir "$asan_dir" -L model --output-on-failure -j"$(nproc)" || status=$?
exit "$status"
