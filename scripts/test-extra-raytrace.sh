#!/usr/bin/env bash
# The ray-trace engine's stress test and the tracer's own tests under ThreadSanitizer and under
# AddressSanitizer (with UndefinedBehaviorSanitizer): only the tracer's test binary is built, each
# in its own folder.
# LAPIZOR_RAYTRACE_STRESS_SECONDS sets the length of each run (default 30). With --build-only it
# builds both and runs nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
seconds=${LAPIZOR_RAYTRACE_STRESS_SECONDS:-30}

build_suite() {
  local name=$1 option=$2
  local build="$here/build-raytrace-$name"
  echo "-- raytrace under $name: build"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DLAPIZOR_BENCH=OFF "$option=ON" >/dev/null
  cmake --build "$build" -j"$jobs" --target test_raytrace >/dev/null
}

run_suite() {
  local name=$1
  local build="$here/build-raytrace-$name"
  echo "-- raytrace under $name: stress ${seconds} s and the engine's tests"
  LAPIZOR_RAYTRACE_STRESS_SECONDS=$seconds LAPIZOR_FIXTURES="$here/tests/files/samples" \
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    bash "$here/scripts/run-gtest.sh" "$build/tests/raytrace/test_raytrace" \
    --gtest_filter='RayTraceEngineStress.*:RayTraceEngine.*:TraceRay.*:EngineMatchesPlainLoop.*-RayTraceEngine.ThousandStartQueueStopCyclesNeverHang' \
    --gtest_brief=1
}

build_suite tsan -DLAPIZOR_TSAN
build_suite asan -DLAPIZOR_SANITIZE
[ "${1:-}" = --build-only ] && exit 0
run_suite tsan
run_suite asan
