#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The tests that open
# a real window share one virtual display when there is no display. Then every
# test runs again in a sanitized build (build-asan/), the viewer's real-window
# tests included, so that a read past a buffer, undefined arithmetic or a leak
# fails the run.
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

# The whole suite again in a sanitized build: unit tests, and the e2e table
# with the viewer in a real window under Xvfb.
BUILD_DIR=$asan_dir ASEVIEWER_SANITIZE=1 bash scripts/build.sh
# Any report ends the process with an abort: never mistaken for the loader's
# own exit status 1. Leak checks stay on (the default); what belongs to Mesa,
# X or SDL is suppressed in tests/sanitizer/lsan.supp.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:verify_asan_link_order=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
# Mesa unloads its driver at exit, before the leak check, which then cannot
# name the driver's frames (nor suppress them): keep it loaded.
dri=$(find /usr/lib -name swrast_dri.so -path '*/dri/*' 2>/dev/null | head -1)
preload=()
if [ -n "$dri" ]; then preload=(env "LD_PRELOAD=$dri"); fi
echo "== Sanitized build: every test"
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "${preload[@]}" ctest --test-dir "$asan_dir" --output-on-failure \
    -j"$(nproc)" || status=$?
else
  "${preload[@]}" ctest --test-dir "$asan_dir" --output-on-failure -j"$(nproc)" || status=$?
fi
exit "$status"
