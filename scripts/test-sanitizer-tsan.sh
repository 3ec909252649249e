#!/usr/bin/env bash
# The test binaries of the libraries that start threads under ThreadSanitizer (LAPIZOR_TSAN), in
# build-tsan/, which builds those binaries and nothing else: the tracer (its engine's stress test
# for LAPIZOR_RAYTRACE_STRESS_SECONDS, default 30), the render panel and its tools (the GIF
# writers, the drag sampler, the tilt sweep and animation, the optimizer's samples), the browsers
# (the thumbnail and summary threads) and the shell, the last three on private displays, and the
# platform layer (the threads of the version check and of the file opener's reaper, which log).
# The other libraries start no thread: their tests run under ASan alone
# (scripts/test-sanitizer-asan.sh). With
# --build-only it builds and runs nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-tsan"
source "$here/scripts/sanitizer-lib.sh"

targets=(test_raytrace test_render test_browse test_app test_platform)
echo "-- TSan build: ${targets[*]}"
sanitizer_configure "$build" gcc -DLAPIZOR_TSAN=ON
sanitizer_build "$build" "${targets[@]}"
[ "${1:-}" = --build-only ] && exit 0

# The suppressions name the GL driver's module alone (tests/sanitizers/tsan.supp says why).
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tests/sanitizers/tsan.supp"
export LAPIZOR_RAYTRACE_STRESS_SECONDS=${LAPIZOR_RAYTRACE_STRESS_SECONDS:-30}
# Of the tracer, the tests of its threads: the engine and the calls that trace on the caller's
# thread beside it (its image tests trace on one thread and run under ASan). The thousand
# start-stop cycles start some eight thousand threads, which take minutes under TSan.
engine="RayTraceEngineStress.*:RayTraceEngine.*:TraceRay.*:EngineMatchesPlainLoop.*"
engine+="-RayTraceEngine.ThousandStartQueueStopCyclesNeverHang"
# Of the render panel's, all but those that start no thread, which run under ASan: the GIF
# encoder's own (it runs on its caller's thread; arithmetic over up to 34 million pixels, the
# palette's ranks past 32 bits) and the manual optimizer's over the scripted engine (the UI thread
# alone; each uploads 26 textures of 1 to 4 MiB, and TSan checks every byte the GL driver clears
# and copies: ten minutes a test on a loaded machine). Its square traced by the real engine stays.
render="-GifEncoder*:GifPalette*:ManualOptimizerTest.*"
optimizer="ManualOptimizerTest.TheCentreSquareOfThreeIsTheDesignRenderedDirectly"
# The longest binaries first, split so that none of them holds the suite up.
sanitizer_run "$build" "test_render 3 $render" "test_app 2 *" "test_raytrace 2 $engine" "test_browse 2 *" \
  "test_render 1 $optimizer" "test_platform 1 *"
