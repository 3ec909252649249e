#!/usr/bin/env bash
# Runs the model, geometry, file and settings test binaries, the registry tests, the DataVue
# reader's tests and the drawing tests (under a private display) in a sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer), then fuzzes
# the three design file readers (.lpz, .asc, .gem), the settings file reader, the registry file
# reader, the materials library reader, the DataVue reader and the recents file with libFuzzer
# under the same sanitizers for a short while each, as many at once as there are cores.
# Each part builds only the targets it needs, in build folders of its own.
#
# A crash leaves its input in build-fuzz/crashes/; copy it into tests/files/regressions/
# (named after what it breaks, with the reader's extension) so the normal suite replays it.
# With --build-only it builds both trees and runs nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
seconds=${LAPIZOR_FUZZ_SECONDS:-15}

echo "-- sanitizer build: test_model, test_geometry, test_files, test_settings, test_platform, test_browse, test_draw"
asan="$here/build-asan"
cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DLAPIZOR_SANITIZE=ON -DLAPIZOR_BENCH=OFF >/dev/null
targets=()
for t in test_model test_geometry test_files test_settings test_platform test_browse test_draw; do
  if ninja -C "$asan" -t targets all 2>/dev/null | grep -q "^$t:"; then targets+=("$t"); fi
done
ninja -C "$asan" -j"$jobs" "${targets[@]}"
echo "-- fuzz build (clang, libFuzzer)"
fuzz="$here/build-fuzz"
bash "$here/scripts/configure-fuzz.sh" "$fuzz"
ninja -C "$fuzz" -j"$jobs" fuzz_lpz fuzz_asc fuzz_gem fuzz_settings fuzz_registry fuzz_materials fuzz_datavue fuzz_recents

[ "${1:-}" = --build-only ] && exit 0

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LAPIZOR_FIXTURES="$here/tests/files/samples" LAPIZOR_SOURCE="$here" LAPIZOR_BINARY="$asan"
for t in "${targets[@]}"; do
  bin=$(find "$asan/tests" -name "$t" -type f -perm -u+x | sed -n 1p)
  echo "-- $t (ASan+UBSan)"
  filter="*"
  [ "$t" = test_model ] && filter="-TestEnvironment*" # it checks what ctest gives its tests
  [ "$t" = test_platform ] && filter="Registry*" # the rest of the platform tests want a display
  [ "$t" = test_browse ] && filter="-DatavueBrowser*:GemBrowserTest*:FileOperationsDialogTest*:FileOperationsPictureTest*" # the dialogs' own tests want a display
  if [ "$t" = test_draw ]; then
    # It draws: a private display, required. The GL driver's own allocations live to the exit,
    # and the driver's compiler news through the sanitizer's operator but deletes through the
    # allocation counter's (tests/draw/AllocationCounter.cpp, malloc and free on both sides).
    ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0:abort_on_error=1 LAPIZOR_REQUIRE_DISPLAY=1 \
      env -u DISPLAY bash "$here/scripts/with-display.sh" bash "$here/scripts/run-gtest.sh" "$bin" --gtest_brief=1 | tee "$asan/$t.log"
  else
    bash "$here/scripts/run-gtest.sh" "$bin" --gtest_brief=1 --gtest_filter="$filter" | tee "$asan/$t.log"
  fi
  if grep -q '^\[  SKIPPED \]' "$asan/$t.log"; then
    echo "$t skipped tests under the sanitizers; each must run" >&2
    exit 1
  fi
done

mkdir -p "$fuzz/crashes"
status=0
# Seeds of the settings and registry readers: a file of every entry type.
mkdir -p "$fuzz/corpus-settings" "$fuzz/corpus-registry"
printf 'B FLAG TRUE\nI COUNT -12\nS NAME a\\nb\nF SCALE 0.700000\nC TINT 255 128 0 255\nU AREA 1 2 3 4\nR REF NAME\n' \
  >"$fuzz/corpus-settings/all-types"
mkdir -p "$fuzz/corpus-recents"
printf 'S FILE_0 /d/a.asc\nI DATE_0 793542645\nS FILE_1 datavue 3 7 Oval*brilliant\nI DATE_1 793542625\n' \
  >"$fuzz/corpus-recents/recents"
printf 'S RootPath /home/cutter/Documents/\nS AppLocation /opt/lapizor/bin/lapizor\n' >"$fuzz/corpus-registry/registry"
mkdir -p "$fuzz/corpus-materials"
cp -f "$here/tests/files/samples/"materials-*.xml "$fuzz/corpus-materials/"
# fuzz_reader READER: fuzzes one reader for its time; false when it found a failure.
fuzz_reader() {
  local reader=$1 bin
  echo "-- fuzz_$reader for ${seconds}s"
  bin=$(find "$fuzz/tests" -name "fuzz_$reader" -type f -perm -u+x | sed -n 1p)
  if ! "$bin" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 -max_len=65536 \
        -artifact_prefix="$fuzz/crashes/$reader-" -print_final_stats=0 "$fuzz/corpus-$reader" \
        >"$fuzz/fuzz_$reader.log" 2>&1; then
    echo "fuzz_$reader found a failure; input kept in $fuzz/crashes/" >&2
    tail -n 40 "$fuzz/fuzz_$reader.log" >&2
    return 1
  fi
  echo "-- fuzz_$reader: $(grep -E '^#[0-9]+.*DONE|^Done' "$fuzz/fuzz_$reader.log" | tail -n1 || true)"
}

readers=(lpz asc gem settings registry materials datavue recents)
for reader in "${readers[@]}"; do
  corpus="$fuzz/corpus-$reader"
  mkdir -p "$corpus"
  # Seeds: the repository's sample designs and every kept regression case.
  for seed in "$here/tests/files/samples/"*."$reader" "$here/tests/files/regressions/"*."$reader"; do
    [ -f "$seed" ] && cp -f "$seed" "$corpus/"
  done
done
# One fuzzer a core (each is one process), each for its whole time.
running=0
for reader in "${readers[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_reader "$reader" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
