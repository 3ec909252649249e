#!/usr/bin/env bash
# run-benchmarks.sh [BUILD]: runs every benchmark of BUILD/bench (default build/, configured with
# -DLAPIZOR_BENCH=ON), each named below, once, with a tiny minimum time: a check that each still
# runs and finds what it measures, not a measurement. Then bench/trace_count's pixel hashes (the
# pinned hashes below), which a change for speed leaves as they are. Fails when a listed
# benchmark is missing or one in bench/ is not listed (a new benchmark gets its name in the list
# below), when a binary fails or runs no benchmark, when a benchmark reports an error
# (SkipWithError: Google Benchmark still exits 0) and when a hash differs. scripts/test.sh runs
# it; benchmarks of a fixed count of iterations take one each (LAPIZOR_BENCH_ONCE=1,
# bench/BenchCounts.h). The render panel's benchmarks draw: a private display when there is none.
#
# The benchmarks measure speed (Google Benchmark), one binary per bench/bench_*.cpp:
#   bench_geometry       the cut engine on a stone of about 200 facets: one tier's live preview, a
#                        whole rebuild
#   bench_calculators    a cut calculator's update on every slider move, the transform previews
#   bench_files          the GemCad readers, the dearest design a reader accepts, a damaged binary
#                        file
#   bench_instructions   the instruction list's rebuild of every frame, unchanged and with a moved
#                        preview
#   bench_raytrace       the tracer: the 73- and 201-facet stones at 720 x 720, with and without
#                        dispersion (TraceAlone), and every usable core tracing at once
#                        (AllCoresBusy)
#   bench_tilt           the tilt tools' jobs on the engine, as the tilt dialog drives it
#   bench_render_panel   the render panel in a GL context: a change to its low and refined
#                        images, the panel's own work, the tracer alone, the optimizer's grids;
#                        BM_LoopChangeToImage runs the program's own frame loop from a change to
#                        the frame that shows its image, BM_TracerAlone the same job on the engine
#                        alone
#   bench_gif            the animation writer: 400 x 400 frames encoded per second
#   bench_gem_browser    the design file browser: a large folder, the thumbnail reads, a frame's
#                        row walk
#   bench_datavue        the first show of the DataVue browser over a generated database of 5,000
#                        designs
#   trace_count          one image on the calling thread, for instruction counts and pixel hashes
#                        (its arguments and hash: below; "sse2": the hit search and shading built
#                        for the baseline processor)
#
# To measure:
#   cmake --build build --target bench_geometry bench_raytrace
#   build/bench/bench_geometry --benchmark_repetitions=5
# - A change of the engine or the tracer keeps them within 5 % of what they were.
# - Every wait in a benchmark has a deadline and ends with SkipWithError naming what did not come.
# - Instruction counts repeat exactly:
#     valgrind --tool=callgrind --toggle-collect='*renderJobPixel*' build/bench/trace_count 0 1 360
# - Fewer instructions is not always less time: compare two builds by running their TraceAlone
#   benchmarks in turn, a few times each, and take the fastest images.
# - Every pixel of the tracer equals the plain walk over the triangles of
#   tests/raytrace/ReferenceTracer.cpp; where the hit search takes a shortcut (the facet planes of
#   HitSearch.inl), tests/raytrace/PlaneExitTest.cpp tests it at edges, vertices and grazing
#   angles.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$here/scripts/with-display.sh" bash "$0" "$build"
fi
# Benchmarks of a fixed count of iterations take one each (bench/BenchCounts.h).
export LAPIZOR_BENCH_ONCE=1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The pinned hashes: trace_count's arguments, then its hash.
hashes=(
  "0 1 360:73be93bf12a18f7f"
  "1 1 360:d0cfe3cadca08ada"
  "0 0 360 sse2:e791ca64b3d0d70b"
)

# Every benchmark, by name: a listed one missing from BUILD/bench fails (the build left it out),
# and so does a bench/bench_*.cpp of the checkout not listed here (a new one must not go unrun).
names=(bench_calculators bench_datavue bench_files bench_gem_browser bench_geometry bench_gif
  bench_instructions bench_raytrace bench_render_panel bench_tilt)
missing=()
for source in "$here"/bench/bench_*.cpp; do
  name=$(basename "$source" .cpp)
  if [[ " ${names[*]} " != *" $name "* ]]; then
    echo "FAIL: bench/$name.cpp is not among the benchmarks of $0" >&2
    missing+=("$name")
  fi
done
benches=()
for name in "${names[@]}" trace_count; do
  if [ -f "$build/bench/$name" ] && [ -x "$build/bench/$name" ]; then
    [ "$name" = trace_count ] || benches+=("$build/bench/$name")
  else
    echo "FAIL: no $name in $build/bench (configure with -DLAPIZOR_BENCH=ON)" >&2
    missing+=("$name")
  fi
done
if [ "${#missing[@]}" -ne 0 ]; then
  exit 1
fi

failed=()
# Each binary and each hash has 15 minutes at most (a hang is killed then and fails; a run takes
# seconds): the waits below end.
limit=900
bounded() { timeout --kill-after=10 "$limit" "$@"; }
# All at once, each binary and each hash on its own (times do not matter here), then each one's
# result in turn.
for i in "${!hashes[@]}"; do
  read -r -a arguments <<<"${hashes[$i]%%:*}"
  bounded "$build/bench/trace_count" "${arguments[@]}" >"$out/trace-$i.txt" 2>&1 &
done
for bin in "${benches[@]}"; do
  name=$(basename "$bin")
  (
    started=$SECONDS
    status=0
    bounded "$bin" --benchmark_min_time=0.001 --benchmark_out="$out/$name.json" --benchmark_out_format=json \
      >"$out/$name.txt" 2>&1 || status=$?
    echo "$status $((SECONDS - started))" >"$out/$name.done"
  ) &
done
wait

for bin in "${benches[@]}"; do
  name=$(basename "$bin")
  read -r status took <"$out/$name.done"
  if [ "$status" -ne 0 ]; then
    cat "$out/$name.txt"
    if [ "$status" -eq 124 ]; then
      echo "FAIL: $name did not end within $limit s"
    else
      echo "FAIL: $name ended with status $status"
    fi
    failed+=("$name")
    continue
  fi
  # The count of benchmarks run, then each error as "name: message", a line each (Google
  # Benchmark's JSON has a key a line).
  report=$(awk '/^ *"run_name":/ { runs++ }
    /^ *"name":/ { name = $0; sub(/^ *"name": "/, "", name); sub(/",$/, "", name) }
    /^ *"error_occurred": true/ { errors = errors name ": " }
    /^ *"error_message":/ { message = $0; sub(/^ *"error_message": "/, "", message); sub(/",?$/, "", message)
      errors = errors message "\n" }
    END { printf "%d\n%s", runs, errors }' "$out/$name.json")
  count=$(head -n1 <<<"$report")
  if [ "$count" -eq 0 ] || [ "$(wc -l <<<"$report")" -gt 1 ]; then
    cat "$out/$name.txt"
    [ "$count" -ne 0 ] || echo "FAIL: $name ran no benchmark"
    tail -n +2 <<<"$report" | sed 's/^/FAIL: error in /'
    failed+=("$name")
  else
    echo "ok: $name, $count benchmarks in $took s"
  fi
done

for i in "${!hashes[@]}"; do
  arguments=${hashes[$i]%%:*}
  expected=${hashes[$i]##*:}
  got=$(sed -n -E 's/.* hash ([0-9a-f]+)$/\1/p' "$out/trace-$i.txt")
  if [ "$got" = "$expected" ]; then
    echo "ok: trace_count $arguments: hash $got"
  else
    cat "$out/trace-$i.txt"
    echo "FAIL: trace_count $arguments: hash '$got', expected $expected"
    failed+=("trace_count $arguments")
  fi
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "Failed benchmarks: ${failed[*]}" >&2
  exit 1
fi
