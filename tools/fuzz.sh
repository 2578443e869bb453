#!/usr/bin/env bash
# Builds one fuzz target and runs it for a given time:
#   bash tools/fuzz.sh exact|scene SECONDS
# exact: the exact reader (aseObject). scene: the scene reader, the mesh
# builder and aseinfo's summary and scene report. Seeded with every fixture
# of tests/data/ and the sample statue, and with the committed corpus of
# fuzz/corpus/TARGET/, which it then replaces with the merged, minimised
# corpus of the run (files up to 4 KB). Findings land in
# build-fuzz/findings/TARGET/; the log in build-fuzz/fuzz-TARGET.log.
# Runs under nice: the machine is shared. Ctrl-C (or SIGINT or SIGTERM sent
# to this script) ends the fuzzing early and still merges what it reached.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-}
seconds=${2:-}
case "$target" in exact|scene) ;; *) echo "usage: $0 exact|scene SECONDS" >&2; exit 2 ;; esac
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 exact|scene SECONDS" >&2; exit 2; }

# clang and its runtime (libFuzzer, the sanitizers) only for fuzzing.
missing=()
for p in clang libclang-rt-14-dev cmake; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
bash scripts/deps.sh

build_dir=${BUILD_DIR:-build-fuzz}
mkdir -p "$build_dir"
# Both targets may be started at once (one per core): one build at a time.
exec 9>"$build_dir/.build-lock"
flock 9
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DASEVIEWER_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
nice -n 10 cmake --build "$build_dir" -j2 --target "fuzz_$target"
flock -u 9
fuzzer=$build_dir/fuzz/fuzz_$target

# The loader's count-mismatch exit must come back as a caught exception, not
# end the process (or the run would stop at the first such input).
check=$(FUZZ_REPORT_EXITS=1 "$fuzzer" -runs=1 tests/data/face-count-mismatch.ase 2>&1) || true
if ! grep -q 'loader exit 1 caught' <<<"$check"; then
  echo "fuzz: the exit() wrap does not unwind" >&2
  exit 1
fi

seeds=$build_dir/seeds/$target
work=$build_dir/corpus/$target
findings=$build_dir/findings/$target
committed=fuzz/corpus/$target
rm -rf "$seeds"
mkdir -p "$seeds" "$work" "$findings" "$committed"
cp tests/data/*.ase sample/statue.ase "$seeds"/
cp tests/data/regressions/*.ase "$seeds"/

log=$build_dir/fuzz-$target.log
# The fuzzer writes each new input to $work as it finds it, so stopping it
# early loses nothing: an interrupt is passed on to it, and the merge below
# still runs. It runs in the background so that a signal sent to this script
# alone reaches it too; a terminal's Ctrl-C reaches both.
fuzz_pid=
interrupted=0
stop_fuzzing() {
  interrupted=1
  if [ -n "$fuzz_pid" ]; then kill -INT "$fuzz_pid" 2>/dev/null || true; fi
}
trap stop_fuzzing INT TERM
# -timeout=1: no input of 64 KB may take a second. -rss_limit_mb also caps
# single allocations: an oversized one is a finding.
nice -n 10 "$fuzzer" -max_len=65536 -timeout=1 -rss_limit_mb=2048 -max_total_time="$seconds" \
  -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$committed" "$seeds" >"$log" 2>&1 &
fuzz_pid=$!
# The log on the terminal as it grows, to the fuzzer's last line.
tail -n +1 -f --pid="$fuzz_pid" "$log" &
tail_pid=$!
# A trapped signal ends a wait early: wait until the fuzzer is gone, then
# take its status.
while kill -0 "$fuzz_pid" 2>/dev/null; do wait "$fuzz_pid" || true; done
status=0
wait "$fuzz_pid" || status=$?
fuzz_pid=
wait "$tail_pid" || true
# libFuzzer's status for "run interrupted": asked for, so not a failure.
if [ "$interrupted" = 1 ] && [ "$status" = 72 ]; then
  status=0
  echo "== fuzz $target: interrupted; merging what the run reached"
fi

# From here on nothing is cut short: a merge or a swap stopped half way would
# leave the committed corpus short.
trap '' INT TERM

# The committed corpus: a minimal set covering what the run reached, small
# files only. It is replaced only by a merge that finished.
merged=$build_dir/merged/$target
rm -rf "$merged"
mkdir -p "$merged"
if nice -n 10 "$fuzzer" -merge=1 -handle_int=0 -handle_term=0 -max_len=65536 -timeout=1 \
  "$merged" "$committed" "$work" >"$build_dir/merge-$target.log" 2>&1; then
  find "$merged" -type f -size +4k -delete
  rm -rf "$committed"
  mv "$merged" "$committed"
else
  echo "fuzz: the merge failed (see $build_dir/merge-$target.log); $committed is unchanged" >&2
  [ "$status" -ne 0 ] || status=1
fi

if [ "$interrupted" = 1 ]; then
  echo "== fuzz $target: stopped early (of $seconds s)"
else
  echo "== fuzz $target: $seconds s"
fi
grep -E '^#[0-9]+' "$log" | tail -1 || true
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
echo "corpus: $(find "$committed" -type f | wc -l) files in $committed"
echo "findings: $(find "$findings" -type f | wc -l) in $findings"
exit "$status"
