#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench/), generates the large models
# and the animated skeleton if they are missing, runs every benchmark one
# after the other and prints the tables. Drawing runs under Xvfb when there is no display.
#
#   bash scripts/bench.sh           # everything: torus-100k, torus-1m, and 1M against 10M
#   bash scripts/bench.sh 100k 1m   # the two smaller models only
#   bash scripts/bench.sh 100k      # only the 100k-face model
#   bash scripts/bench.sh 10m       # only the scaling: 1M against 10M faces (about 2.1 GB)
#
# 10M faces are measured for the scaling (aseinfo, aseconvert and aseviewer
# --output, each against its own 1M figures from the same run) and turning
# (bench_lod): the other benchmarks would take hours on it. The last table
# puts each goal beside its yardstick.
#
# Raw results stay in build-bench/results/ (Google Benchmark JSON and logs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

build_dir=build-bench
models_dir=$build_dir/models
results=$build_dir/results
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(100k 1m 10m)
# Steps round the ring and round the tube of each size's torus: 2*RING*TUBE faces.
declare -A grid=([100k]="250 200" [1m]="1000 500" [10m]="2500 2000")
for size in "${sizes[@]}"; do
  [ -n "${grid[$size]:-}" ] || { echo "bench.sh: no model of size $size (100k, 1m or 10m)" >&2; exit 2; }
done

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DASEVIEWER_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
# Two jobs at most: the machine is shared.
cmake --build "$build_dir" -j2

# The torus of a size, written when missing.
make_model() {
  mkdir -p "$models_dir"
  [ -f "$models_dir/torus-$1.ase" ] || "$build_dir/bench/make_torus" "$models_dir/torus-$1.ase" ${grid[$1]}
}

stems=()
models=()
scaling=0
for size in "${sizes[@]}"; do
  if [ "$size" = 10m ]; then
    scaling=1
    continue
  fi
  stems+=("torus-$size")
  models+=("$models_dir/torus-$size.ase")
  make_model "$size"
done
# The textured mode draws with the model's texture, looked up in ./media/.
mkdir -p "$models_dir/media" "$results"
cp sample/media/stone.bmp "$models_dir/media/"
: >"$results/peak.txt"
rm -f "$results/scaling.txt"

peak="$build_dir/bench/bench_peak"
run_display=()
if [ -z "${DISPLAY:-}" ]; then
  # -noreset: SDL probes the display and reconnects.
  run_display=(xvfb-run -a -s "-screen 0 1024x768x24 -noreset")
fi

# 1M faces against 10M: each program in a fresh process, the two models and
# the three programs taking turns, three rounds.
if [ $scaling -eq 1 ]; then
  make_model 1m
  make_model 10m
  : >"$results/scaling.txt"
  here=$PWD
  echo "== scaling: torus-1m against torus-10m, aseinfo, aseconvert and aseviewer --output, three rounds taking turns"
  for round in 1 2 3; do
    for stem in torus-1m torus-10m; do
      line=$("$peak" run "$results/aseinfo-$stem.log" "$build_dir/aseinfo" "$models_dir/$stem.ase")
      echo "$stem aseinfo $line" >>"$results/scaling.txt"
      line=$("$peak" run "$results/aseconvert-$stem.log" "$build_dir/aseconvert" "$models_dir/$stem.ase" \
        "$results/$stem.glb")
      echo "$stem aseconvert $line" >>"$results/scaling.txt"
      # Off-screen where there is no display: as a user would run it, from
      # the model's folder, where its texture is.
      line=$(cd "$models_dir" && "$here/$peak" run "$here/$results/aseviewer-$stem.log" "$here/$build_dir/aseviewer" \
        --output "$here/$results/$stem.png" "$stem.ase")
      echo "$stem aseviewer $line" >>"$results/scaling.txt"
    done
  done
  # Turning 10M faces, full and simplified: one round, the full mesh's
  # frames a few (seconds each).
  echo "== simplified mesh: torus-10m, turning full and simplified"
  (cd "$models_dir" && "${run_display[@]}" "$here/$build_dir/bench/bench_lod" torus-10m.ase 1 30 \
    >"$here/$results/lod-torus-10m.txt" 2>"$here/$results/lod-torus-10m.log") ||
    { tail -5 "$results/lod-torus-10m.log" >&2; exit 1; }
  if grep -v "status=0" "$results/scaling.txt" >&2 ||
    grep -v "leaves the default view" "$results/aseinfo-torus-10m.log" | grep -q "^Warning"; then
    echo "a program failed on a model, or aseinfo warned: see $results/*-torus-10m.log" >&2
    exit 1
  fi
fi

if [ ${#stems[@]} -eq 0 ]; then
  echo
  python3 bench/report.py "$results"
  exit 0
fi

for i in "${!stems[@]}"; do
  stem=${stems[$i]}
  model=${models[$i]}
  echo "== $stem: aseinfo, the flat parse, the read-and-split and the scene with its mesh (token by token, one thread, two), each in a fresh process, three times taking turns"
  for round in 1 2 3; do
    line=$("$peak" run "$results/aseinfo-$stem.log" "$build_dir/aseinfo" "$model")
    echo "$stem aseinfo $line" >>"$results/peak.txt"
    # The run doubles as the check that the generated model loads cleanly (the
    # only warning allowed says the torus reaches past the unframed view).
    if [[ $line != *"status=0"* ]] || grep -v "leaves the default view" "$results/aseinfo-$stem.log" | grep -q "^Warning"; then
      echo "aseinfo does not load $model cleanly: see $results/aseinfo-$stem.log" >&2
      exit 1
    fi
    echo "$stem flat $("$peak" flat "$model")" >>"$results/peak.txt"
    echo "$stem split $("$peak" split "$model")" >>"$results/peak.txt"
    for mode in tokens 1 2; do
      echo "$stem scene-$mode $("$peak" scene "$model" "$mode")" >>"$results/peak.txt"
    done
  done
done

echo "== load benchmarks (today's reader takes seconds per load of the 1M model)"
"$build_dir/bench/bench_load" --benchmark_out="$results/load.json" --benchmark_out_format=json \
  "${models[@]}" >"$results/load.log" 2>&1 || { tail -5 "$results/load.log" >&2; exit 1; }

# Many small objects: what opening a list costs.
[ -f "$models_dir/boxes-20k.ase" ] || python3 bench/make_boxes.py "$models_dir" >/dev/null
echo "== load benchmarks: boxes-20k, the scene reader and the mesh builder"
"$build_dir/bench/bench_load" --benchmark_filter='read_scene|build_mesh' \
  --benchmark_out="$results/load-boxes.json" --benchmark_out_format=json \
  "$models_dir/boxes-20k.ase" >"$results/load-boxes.log" 2>&1 || { tail -5 "$results/load-boxes.log" >&2; exit 1; }

for i in "${!stems[@]}"; do
  stem=${stems[$i]}
  echo "== drawing benchmarks: $stem"
  # Repeated and interleaved: the machine is shared, so take medians of
  # runs that take turns rather than one long run of each.
  (cd "$models_dir" && "${run_display[@]}" ../bench/bench_draw \
    --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_out="../results/draw-$stem.json" --benchmark_out_format=json \
    "$stem.ase" >"../results/draw-$stem.log" 2>&1) ||
    { tail -5 "$results/draw-$stem.log" >&2; exit 1; }
done

# The simplified mesh against the full one, turning: any model works
# (bench_lod MODEL.ase [ROUNDS [FRAMES]]).
for i in "${!stems[@]}"; do
  stem=${stems[$i]}
  echo "== simplified mesh: $stem, turning full and simplified taking turns"
  (cd "$models_dir" && "${run_display[@]}" ../bench/bench_lod "$stem.ase" 3 40 >"../results/lod-$stem.txt" \
    2>"../results/lod-$stem.log") || { tail -5 "$results/lod-$stem.log" >&2; exit 1; }
done

# The animated skeleton: the scene playing against it still, drawing only.
[ -f "$models_dir/skeleton-26.ase" ] || python3 bench/make_skeleton.py "$models_dir" >/dev/null
echo "== drawing benchmarks: skeleton-26 playing and still"
(cd "$models_dir" && "${run_display[@]}" ../bench/bench_draw --benchmark_filter='scene' \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_out="../results/draw-skeleton-26.json" --benchmark_out_format=json \
  skeleton-26.ase >"../results/draw-skeleton-26.log" 2>&1) ||
  { tail -5 "$results/draw-skeleton-26.log" >&2; exit 1; }

# Conversion to .glb beside the common converter, the Open Asset Import
# Library's `assimp export MODEL OUT.glb -fglb2` (Debian's assimp-utils, for
# this benchmark only): each a fresh process, taking turns.
: >"$results/conversion.txt"
if ! command -v assimp >/dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends assimp-utils >/dev/null ||
    true
fi
if command -v assimp >/dev/null; then
  for i in "${!stems[@]}"; do
    stem=${stems[$i]}
    model=${models[$i]}
    echo "== conversion: $stem, aseconvert and assimp export taking turns"
    for run in 1 2 3 4 5; do
      line=$("$peak" run "$results/aseconvert-$stem.log" "$build_dir/aseconvert" "$model" "$results/$stem.glb")
      if [[ $line != *"status=0"* ]]; then
        echo "aseconvert does not convert $model: $line" >&2
        exit 1
      fi
      echo "$stem aseconvert $line" >>"$results/conversion.txt"
      echo "$stem assimp $("$peak" run "$results/assimp-$stem.log" assimp export "$model" "$results/$stem-assimp.glb" -fglb2)" \
        >>"$results/conversion.txt"
    done
  done
else
  echo "== conversion: assimp is not installed and could not be (apt-get install assimp-utils): no conversion row" >&2
fi

# Time to the first picture: the largest model against a 12-face one, each
# in a fresh process, --output and a window, taking turns.
large=${models[${#models[@]}-1]}
cp tests/data/cube-six-smoothing-groups.ase "$models_dir/cube-12.ase"
echo "== first picture: $(basename "$large") against a 12-face model"
(cd "$models_dir" && "${run_display[@]}" python3 ../../bench/first_picture.py .. cube-12.ase "$(basename "$large")" 3 \
  >../results/first-picture.md 2>../results/first-picture.log) ||
  { tail -5 "$results/first-picture.log" >&2; exit 1; }

echo
python3 bench/report.py "$results" "${stems[@]}"
echo
echo "Time to the first picture, medians of 3 runs taking turns (the peak is the largest):"
cat "$results/first-picture.md"
