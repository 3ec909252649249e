#!/usr/bin/env bash
# Every test binary under AddressSanitizer + UndefinedBehaviorSanitizer (LAPIZOR_SANITIZE), in
# build-asan/, which builds those binaries and nothing else: the tests of every library, the
# drawing, toolkit, screen and shell tests on private displays, and the ray-trace engine's stress
# test for LAPIZOR_RAYTRACE_STRESS_SECONDS (default 30). Leaks are reported by the binaries that
# draw nothing (see below). With --build-only it builds and runs nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-asan"
source "$here/scripts/sanitizer-lib.sh"

echo "-- ASan+UBSan build: every test binary"
sanitizer_configure "$build" -DLAPIZOR_SANITIZE
mapfile -t targets < <(sanitizer_test_targets "$build")
sanitizer_build "$build" "${targets[@]}"
[ "${1:-}" = --build-only ] && exit 0

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LAPIZOR_RAYTRACE_STRESS_SECONDS=${LAPIZOR_RAYTRACE_STRESS_SECONDS:-30}
# Leaks: a binary that links the GL library does not look for them. The GL driver keeps
# allocations for the life of the process and unloads its modules when a context goes, so that
# their stacks end in modules no longer known and no suppression can name them. The drawing tests
# also replace the global allocation functions (tests/draw/AllocationCounter.cpp, malloc and free
# on both sides), and the driver's compiler, loaded later, news through the sanitizer's operator
# but deletes through those: a mismatch of the test's making, not a fault.
gl_options="ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0"
runs=()
for t in "${targets[@]}"; do
  options=
  if ldd "$(find "$build/tests" -name "$t" -type f -perm -u+x | sed -n 1p)" | grep -q 'libGL\|libOpenGL'; then
    options=$gl_options
  fi
  case $t in
    # It checks the variables ctest hands its tests; run here by hand, it would only skip.
    test_model) runs+=("$t 1 -TestEnvironment.* $options") ;;
    test_draw) runs+=("$t 2 * $options:alloc_dealloc_mismatch=0") ;;
    # Every platform test but those that start SDL's video: its D-Bus connection is never freed,
    # a system library's leak of the process's life.
    test_platform) runs+=("$t 1 -Clipboard.*:GlWindowVideo.* $options") ;;
    # The longest binaries, split so that none of them holds the suite up.
    test_app | test_screens | test_render | test_ui) runs+=("$t 3 * $options") ;;
    test_browse | test_print | test_raytrace) runs+=("$t 2 * $options") ;;
    *) runs+=("$t 1 * $options") ;;
  esac
done
sanitizer_run "$build" "${runs[@]}"
