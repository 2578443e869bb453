#!/usr/bin/env bash
# aseinfo on every fixture and on the sample, then the viewer under Xvfb (one
# --output frame, and the window turning for a while with R and L pressed),
# each under valgrind's memcheck: no memory error, nothing definitely or
# indirectly lost. What belongs to glibc, X, Mesa or SDL is
# suppressed in tests/sanitizer/valgrind.supp. Prints one summary line per
# run; exit status 1 when any run has an error.
#   bash scripts/valgrind.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v valgrind >/dev/null; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends valgrind
fi
bash scripts/deps.sh
bash scripts/build.sh aseinfo aseviewer
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi
build_dir=${BUILD_DIR:-build}
logs=$build_dir/valgrind
rm -rf "$logs"
mkdir -p "$logs"

memcheck=(valgrind --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect
          --error-exitcode=99 --num-callers=40 --suppressions="$PWD/tests/sanitizer/valgrind.supp")
failed=0

# One line: the program's status, memcheck's error count and its leak figures.
summarise() {
  local name=$1 status=$2 log=$3
  local errors definite indirect
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -1)
  definite=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes.*/\1/p' "$log" | tail -1)
  indirect=$(sed -n 's/.*indirectly lost: \([0-9,]*\) bytes.*/\1/p' "$log" | tail -1)
  printf '%-45s status %-3s errors %-3s definitely lost %-6s indirectly lost %s\n' \
    "$name" "$status" "${errors:-?}" "${definite:-0}" "${indirect:-0}"
  if [ "$status" = 99 ] || [ "${errors:-1}" != 0 ]; then failed=1; fi
}

echo "== aseinfo under memcheck"
for model in tests/data/*.ase tests/data/regressions/*.ase sample/statue.ase; do
  [ -f "$model" ] || continue
  log=$logs/$(basename "$model").log
  status=0
  "${memcheck[@]}" --log-file="$log" "$build_dir/aseinfo" "$model" >/dev/null 2>&1 || status=$?
  summarise "$model" "$status" "$log"
done

echo "== aseviewer under memcheck (sample/statue.ase under Xvfb)"
# Mesa unloads its driver at exit, before the leak check: keep it loaded so
# that its frames have a name the suppressions can match.
dri=$(find /usr/lib -name swrast_dri.so -path '*/dri/*' 2>/dev/null | head -1)
preload=()
if [ -n "$dri" ]; then preload=(env "LD_PRELOAD=$dri"); fi
exe=$(cd "$build_dir" && pwd)/aseviewer
logs_abs=$(cd "$logs" && pwd)

log=$logs_abs/aseviewer-output.log
status=0
"${preload[@]}" "${memcheck[@]}" --log-file="$log" "$exe" --output "$logs_abs/shot.png" sample/statue.ase \
  >"$logs/aseviewer-output.out" 2>&1 || status=$?
summarise "aseviewer --output sample/statue.ase" "$status" "$log"

# The frame loop as a user drives it: no arguments, in the sample's folder,
# every mode with and without light, then Escape. Under memcheck a frame takes
# seconds, so each key waits for a few of them.
log=$logs_abs/aseviewer-window.log
class=aseviewer-memcheck-$$
status=0
(cd sample && SDL_VIDEO_X11_WMCLASS=$class exec "${preload[@]}" "${memcheck[@]}" --log-file="$log" "$exe") \
  >"$logs/aseviewer-window.out" 2>&1 &
viewer=$!
# Up to five minutes for the window, unless the viewer ends first.
window=
for _ in $(seq 300); do
  kill -0 "$viewer" 2>/dev/null || break
  window=$(xdotool search --onlyvisible --classname "$class" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 1
done
if [ -n "$window" ]; then
  xdotool mousemove --window "$window" 400 300
  for key in r l r l r l; do sleep 5; xdotool key "$key"; done
  sleep 5
  xdotool key Escape
else
  echo "aseviewer: no window under memcheck" >&2
  kill "$viewer" 2>/dev/null || true
fi
wait "$viewer" || status=$?
summarise "aseviewer (window, R and L, Escape)" "$status" "$log"
echo "fps lines from the window: $(grep -c ' fps$' "$logs/aseviewer-window.out" || true)"
echo "logs: $logs/"
exit "$failed"
