#!/usr/bin/env bash
# Every test binary and every fuzzer under AddressSanitizer + UndefinedBehaviorSanitizer
# (LAPIZOR_SANITIZE, LAPIZOR_FUZZ), in one clang tree, build-asan/, which builds those and nothing
# else: the tests of every library, the drawing, toolkit, screen and shell tests on private
# displays, the ray-trace engine's stress test for LAPIZOR_RAYTRACE_STRESS_SECONDS (default 30),
# then the libFuzzer targets of every reader (the design files, the settings, registry, materials,
# DataVue and recents files, the TGA decoder and the bitmap font description) for
# LAPIZOR_FUZZ_SECONDS each (default 15), all side by side. Every binary reports leaks. With
# --build-only it builds and makes the fuzzers' seeds, and runs nothing.
#
# A fuzzer's find leaves its input in build-asan/fuzz/crashes/; a design reader's goes into
# tests/files/regressions/ (named after what it breaks, with the reader's extension) so that the
# normal suite replays it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-asan"
fuzz_seconds=${LAPIZOR_FUZZ_SECONDS:-15}
source "$here/scripts/sanitizer-lib.sh"

# The fuzzers (fuzz_READER), each with the longest input it is given: a design file or a database
# may be large; an image or a font description past 16 KiB only repeats what a small one tries.
readers=(lpz asc gem settings registry materials datavue recents tga bmf)
declare -A fuzz_max_len=([lpz]=65536 [asc]=65536 [gem]=65536 [settings]=65536 [registry]=65536
  [materials]=65536 [datavue]=65536 [recents]=65536 [tga]=16384 [bmf]=16384)

echo "-- ASan+UBSan build (clang): every test binary and every fuzzer"
# clang for libFuzzer. The libraries carry the fuzzers' coverage instrumentation (fuzzer-no-link),
# so that they are compiled once for the fuzzers and the tests: the sanitizers' runtime answers
# its calls in a test binary, which links no fuzzer.
sanitizer_configure "$build" clang -DLAPIZOR_SANITIZE=ON -DLAPIZOR_FUZZ=ON \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
mapfile -t tests < <(sanitizer_targets "$build" test)
mapfile -t fuzzers < <(sanitizer_targets "$build" fuzz)
# Every fuzzer the tree defines runs here: one not listed above fails the suite, so that a new
# reader's fuzzer is not left out unseen (and a listed one missing fails the build).
for f in "${fuzzers[@]}"; do
  if [[ " ${readers[*]} " != *" ${f#fuzz_} "* ]]; then
    echo "FAIL: $f is not among the readers of $0" >&2
    exit 1
  fi
done
fuzz_targets=("${readers[@]/#/fuzz_}")
sanitizer_build "$build" "${tests[@]}" "${fuzz_targets[@]}"

echo "-- the fuzzers' seeds"
corpus="$build/fuzz/corpus"
for reader in "${readers[@]}"; do mkdir -p "$corpus-$reader"; done
# The design readers: the repository's sample designs and every kept regression case.
for reader in lpz asc gem; do
  for seed in "$here/tests/files/samples/"*."$reader" "$here/tests/files/regressions/"*."$reader"; do
    [ -f "$seed" ] && cp -f "$seed" "$corpus-$reader/"
  done
done
# The settings, recents and registry readers: a file of every entry type; the materials library:
# the samples.
printf 'B FLAG TRUE\nI COUNT -12\nS NAME a\\nb\nF SCALE 0.700000\nC TINT 255 128 0 255\nU AREA 1 2 3 4\nR REF NAME\n' \
  >"$corpus-settings/all-types"
printf 'S FILE_0 /d/a.asc\nI DATE_0 793542645\nS FILE_1 datavue 3 7 Oval*brilliant\nI DATE_1 793542625\n' \
  >"$corpus-recents/recents"
printf 'S RootPath /home/cutter/Documents/\nS AppLocation /opt/lapizor/bin/lapizor\n' >"$corpus-registry/registry"
cp -f "$here/tests/files/samples/"materials-*.xml "$corpus-materials/"
# The font description: the one the resource generator writes (built here by the host compiler,
# without sanitizers: it only makes a seed).
g++ -std=c++17 -O1 -I"$here" "$here/tools/ResourceGenerator.cpp" $(pkg-config --cflags --libs freetype2) \
  -o "$build/fuzz/resgen"
mkdir -p "$build/fuzz/res"
"$build/fuzz/resgen" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$build/fuzz/res/" >/dev/null
cp -f "$build/fuzz/res/uitext.fnt" "$corpus-bmf/"
# 2 x 2 images: uncompressed 32-bit bottom-up, top-down, 24-bit, run-length, and grey.
printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\40\10\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20' >"$corpus-tga/raw32.tga"
printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\40\50\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20' >"$corpus-tga/topdown.tga"
printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\30\0\1\2\3\4\5\6\7\10\11\12\13\14' >"$corpus-tga/raw24.tga"
printf '\0\0\12\0\0\0\0\0\0\0\0\0\4\0\2\0\40\10\203\1\2\3\4\3\5\6\7\10\11\12\13\14\15\16\17\20\21\22\23\24' \
  >"$corpus-tga/rle32.tga"
printf '\0\0\3\0\0\0\0\0\0\0\0\0\2\0\2\0\10\0\1\2\3\4' >"$corpus-tga/grey.tga"

[ "${1:-}" = --build-only ] && exit 0

# intercept_tls_get_addr=0: the leak check's tracer takes a dynamic TLS block that lies 16 bytes
# into a page for the layout of an old glibc and reads its bounds from a header before it, which
# this glibc does not write; the wild range it then scans kills the tracer ("Tracer caught signal
# 11", after every test has passed) whenever the heap's layout puts a block there. Without the
# interception those blocks are no roots of their own: a root less can only report more, never
# hide a leak.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
# Leaks: what system libraries keep for the process's life, by module alone (the file says which).
export LSAN_OPTIONS=suppressions=$here/tests/sanitizers/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LAPIZOR_RAYTRACE_STRESS_SECONDS=${LAPIZOR_RAYTRACE_STRESS_SECONDS:-30}
# The drawing tests replace the global allocation functions (tests/draw/AllocationCounter.cpp,
# malloc and free on both sides), and the driver's compiler, loaded later, news through the
# sanitizer's operator but deletes through those: a mismatch of the test's making, not a fault.
# The longest binaries first, split so that none of them holds the suite up; the fuzzers, of a
# fixed time each, fill the cores at the end.
declare -A shards=([test_raytrace]=4 [test_render]=3 [test_app]=3 [test_screens]=3 [test_ui]=3 [test_browse]=2
  [test_print]=2 [test_draw]=2)
order=(test_raytrace test_render test_app test_screens test_ui test_browse test_print test_draw)
for t in "${tests[@]}"; do
  [[ " ${order[*]} " == *" $t "* ]] || order+=("$t")
done
runs=()
for t in "${order[@]}"; do
  [[ " ${tests[*]} " == *" $t "* ]] || continue
  n=${shards[$t]:-1}
  case $t in
    # It checks the variables ctest hands its tests; run here by hand, it would only skip.
    test_model) runs+=("$t $n -TestEnvironment.*") ;;
    test_draw) runs+=("$t $n * ASAN_OPTIONS=$ASAN_OPTIONS:alloc_dealloc_mismatch=0") ;;
    *) runs+=("$t $n *") ;;
  esac
done
for reader in "${readers[@]}"; do
  runs+=("fuzz_$reader $fuzz_seconds ${fuzz_max_len[$reader]}")
done
sanitizer_run "$build" "${runs[@]}"
