#!/usr/bin/env bash
# Soak run: the viewer on the sample under Xvfb for a while (default 10
# minutes), R and L pressed in turn every 100 ms, then Escape. Passes when the
# viewer exits with status 0, the fps line keeps coming (at least one in every
# minute), and resident memory in the last minute is within 1 % of what it
# was in the first (each minute's highest VmRSS).
#   bash scripts/soak.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 60 ] || { echo "usage: $0 [SECONDS >= 60]" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  bash scripts/deps.sh
  bash scripts/build.sh aseviewer
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi
build_dir=${BUILD_DIR:-build}
[ -x "$build_dir/aseviewer" ] || bash scripts/build.sh aseviewer
exe=$(cd "$build_dir" && pwd)/aseviewer
log=$(cd "$build_dir" && pwd)/soak.log
class=aseviewer-soak-$$

# Keeps the display from resetting between SDL's probe and its open.
xdotool search --sync --name "soak-display-hold-$$" >/dev/null 2>&1 &
hold=$!
cd sample
SDL_VIDEO_X11_WMCLASS=$class stdbuf -oL "$exe" >"$log" 2>&1 &
viewer=$!
cd ..
trap 'kill "$hold" 2>/dev/null || true; kill "$viewer" 2>/dev/null || true' EXIT

window=$(timeout 30 xdotool search --sync --onlyvisible --classname "$class" | head -1)
# No window manager: keys go to the window under the pointer.
xdotool mousemove --window "$window" 400 300

rss() { awk '/^VmRSS/ {print $2}' "/proc/$viewer/status"; }
# VmRSS is RssAnon (heaps, the driver's buffers) plus RssFile (pages of
# mapped files, libLLVM's code among them, paged in as shaders are compiled).
rss_parts() { awk '/^RssAnon|^RssFile/ {printf "%s %s kB ", $1, $2}' "/proc/$viewer/status"; }
fps_lines() { grep -c ' fps$' "$log" || true; }

# Resident memory swings by a few per cent with the render mode and the
# driver's per-frame buffers: each minute is measured by its highest VmRSS,
# read once a second, and the last minute is compared with the first.
start=$(date +%s)
next_minute=$((start + 60))
next_read=$start
rss_first=""
rss_last=""
minute_max=0
minutes_without_fps=0
fps_before=$(fps_lines)
key=r
while [ $(($(date +%s) - start)) -lt "$seconds" ]; do
  kill -0 "$viewer" 2>/dev/null || { echo "soak: the viewer ended early" >&2; exit 1; }
  xdotool key "$key"
  if [ "$key" = r ]; then key=l; else key=r; fi
  sleep 0.1
  now=$(date +%s)
  if [ "$now" -ge "$next_read" ]; then
    r=$(rss)
    [ "$r" -le "$minute_max" ] || minute_max=$r
    next_read=$((now + 1))
  fi
  if [ "$now" -ge "$next_minute" ]; then
    fps_now=$(fps_lines)
    [ "$fps_now" -gt "$fps_before" ] || minutes_without_fps=$((minutes_without_fps + 1))
    echo "minute $(((now - start) / 60)): highest VmRSS $minute_max kB, now $(rss_parts)," \
      "$((fps_now - fps_before)) fps lines"
    fps_before=$fps_now
    [ -n "$rss_first" ] || rss_first=$minute_max
    rss_last=$minute_max
    minute_max=0
    next_minute=$((next_minute + 60))
  fi
done
xdotool key Escape
status=0
wait "$viewer" || status=$?

# Within 1 %: 100 * |last - first| <= first.
diff=$((rss_last - rss_first))
[ "$diff" -ge 0 ] || diff=$((-diff))
echo "highest VmRSS in minute 1: $rss_first kB; in minute $((seconds / 60)): $rss_last kB;" \
  "change $((rss_last - rss_first)) kB ($(awk "BEGIN {printf \"%.2f\", 100 * ($rss_last - $rss_first) / $rss_first}") %)"
echo "fps lines: $(fps_lines); minutes without one: $minutes_without_fps; exit status $status"
ok=1
[ "$status" -eq 0 ] || ok=0
[ "$minutes_without_fps" -eq 0 ] || ok=0
[ $((100 * diff)) -le "$rss_first" ] || ok=0
if [ "$ok" = 1 ]; then echo "soak: passed"; else echo "soak: FAILED"; exit 1; fi
