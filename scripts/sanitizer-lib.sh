# Helpers of the sanitizer suites (scripts/test-extra-asan.sh, scripts/test-extra-tsan.sh), sourced
# after `here` is set: one build tree per sanitizer, and its runs (gtest shards, fuzzers) side by
# side, each test on a private display, with its output kept whole and printed in the suite's order.

# sanitizer_configure FOLDER COMPILER OPTION...: configures FOLDER as a Debug build (assertions on,
# -O1, line tables only: enough for the reports) by COMPILER (gcc or clang) with the CMake OPTIONs.
# A folder configured by the other compiler is configured afresh (CMake keeps the first compiler
# it found in a folder).
sanitizer_configure() {
  local build=$1 cc=$2 cxx=g++ had= want_clang=no had_clang=no
  shift 2
  if [ "$cc" = clang ]; then cxx=clang++ want_clang=yes; fi
  [ -f "$build/CMakeCache.txt" ] && had=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  [[ $had == *clang* ]] && had_clang=yes
  if [ -n "$had" ] && [ "$had_clang" != "$want_clang" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  CC=$cc CXX=$cxx cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DLAPIZOR_BENCH=OFF "$@" >/dev/null
}

# sanitizer_build FOLDER TARGET...: builds the targets given in FOLDER, nothing else.
sanitizer_build() {
  local build=$1
  shift
  cmake --build "$build" -j"$(nproc)" --target "$@"
}

# sanitizer_targets FOLDER PREFIX: the targets PREFIX_<name> the configured tree defines (test_,
# fuzz_), so that a new library's tests are taken with no edit here.
sanitizer_targets() {
  ninja -C "$1" -t targets all | sed -n "s/^\\($2_[a-z0-9_]*\\): phony\$/\\1/p" | sort
}

# sanitizer_binary FOLDER NAME: the path of the executable NAME built in FOLDER's tests.
sanitizer_binary() {
  find "$(cd "$1" && pwd)/tests" -name "$2" -type f -perm -u+x | sed -n 1p
}

# sanitizer_run FOLDER RUN...: runs each RUN, as many at once as there are cores. A RUN is
# "BINARY SHARDS FILTER [VARIABLE=VALUE...]": a test binary as SHARDS gtest shards (FILTER as
# --gtest_filter takes it, the variables set for it alone), each on a private display (every test
# that wants one gets one) from its binary's folder, as ctest runs it; or "fuzz_READER SECONDS
# MAX_LEN": a fuzzer for SECONDS over FOLDER/fuzz/corpus-READER, inputs up to MAX_LEN bytes. A run
# fails on a failed test, a sanitizer report (the sanitizers' options halt on the first), no test
# run, a skipped test, a fuzzer's find and its deadline. Each one's output is printed whole, in
# order, with its time; false when any failed.
sanitizer_run() {
  local build=$1
  shift
  local logs
  logs=$(mktemp -d)
  # Tests never see the real home folder, even when this suite runs alone.
  export HOME="$logs/home" XDG_CONFIG_HOME="$logs/home/.config" XDG_DATA_HOME="$logs/home/.local/share" \
         XDG_CACHE_HOME="$logs/home/.cache"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  export LAPIZOR_FIXTURES="$here/tests/files/samples" LAPIZOR_SOURCE="$here" LAPIZOR_BINARY="$build"
  export LAPIZOR_REQUIRE_DISPLAY=1
  # The software renderer's threads: one a run, the runs filling the cores.
  export LP_NUM_THREADS=1
  # The GL driver's shader cache writes from threads of its own, whose barrier TSan takes for a
  # race in the driver; a test gains nothing from a cache of shaders, so the driver keeps none.
  export MESA_SHADER_CACHE_DISABLE=true
  local names=() shard_counts=() shard_indexes=() filters=() variables=()
  local run binary shards filter vars k
  for run in "$@"; do
    read -r binary shards filter vars <<<"$run"
    if [[ $binary == fuzz_* ]]; then
      # One process for its whole time; its "shards" are its seconds, its "filter" the input size.
      names+=("$binary"); shard_counts+=("$shards"); shard_indexes+=(-1); filters+=("$filter"); variables+=("")
      continue
    fi
    for ((k = 0; k < shards; k++)); do
      names+=("$binary"); shard_counts+=("$shards"); shard_indexes+=("$k"); filters+=("$filter")
      variables+=("$vars")
    done
  done
  local total=${#names[@]} jobs next=0 printed=0 running=0 status=0 started=$SECONDS
  jobs=$(nproc)
  while [ "$printed" -lt "$total" ]; do
    if [ "$next" -lt "$total" ] && [ "$running" -lt "$jobs" ]; then
      if [ "${shard_indexes[$next]}" = -1 ]; then
        sanitizer_start_fuzzer "$build" "$logs" "$next" "${names[$next]}" "${shard_counts[$next]}" "${filters[$next]}"
      else
        sanitizer_start_shard "$build" "$logs" "$next" "${names[$next]}" "${shard_counts[$next]}" \
          "${shard_indexes[$next]}" "${filters[$next]}" "${variables[$next]}"
      fi
      next=$((next + 1))
      running=$((running + 1))
      continue
    fi
    wait -n || true
    running=$((running - 1))
    while [ "$printed" -lt "$next" ] && [ -e "$logs/$printed.done" ]; do
      local result took
      read -r took result <"$logs/$printed.done"
      if [ "${shard_indexes[$printed]}" = -1 ]; then
        echo "-- ${names[$printed]} for ${shard_counts[$printed]} s: $took s, $result"
      else
        echo "-- ${names[$printed]} shard $((shard_indexes[printed] + 1))/${shard_counts[$printed]}: $took s, $result"
      fi
      cat "$logs/$printed.log"
      [ "$result" = passed ] || status=1
      printed=$((printed + 1))
    done
  done
  echo "-- $total runs side by side: $((SECONDS - started)) s"
  rm -rf "$logs"
  return $status
}

# sanitizer_start_shard FOLDER LOGS I BINARY SHARDS INDEX FILTER VARIABLES: one run in the background; its
# time and result ("passed" or what failed) go to LOGS/I.done.
sanitizer_start_shard() {
  local build=$1 logs=$2 i=$3 binary=$4 shards=$5 index=$6 filter=$7 vars=$8 path
  path=$(sanitizer_binary "$build" "$binary")
  (
    local begun=$SECONDS result=passed code=0
    if [ -z "$path" ]; then
      echo "no $binary in $build" >"$logs/$i.log"
      code=1
    else
      # The deadline: far beyond a loaded two-core machine's time for the slowest shard, so that
      # only a hang meets it, and the run ends with a message instead of the CI's time-out.
      cd "$(dirname "$path")" || exit 1
      # shellcheck disable=SC2086 # the variables are words of their own
      GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index env -u DISPLAY $vars \
        timeout --kill-after=10 1800 bash "$here/scripts/with-display.sh" \
        "$path" --gtest_brief=1 --gtest_filter="$filter" >"$logs/$i.log" 2>&1 </dev/null || code=$?
    fi
    if [ "$code" = 124 ]; then
      result="failed: no end within its 1800 s deadline"
    elif [ "$code" != 0 ]; then
      result="failed (status $code)"
    elif ! grep -q -E '^\[==========\] [1-9][0-9]* tests? from .* ran\.' "$logs/$i.log"; then
      result="failed: no test ran"
    elif grep -q '^\[  SKIPPED \]' "$logs/$i.log"; then
      result="skipped tests (each must run here)"
    fi
    echo "$((SECONDS - begun)) $result" >"$logs/$i.tmp"
    mv "$logs/$i.tmp" "$logs/$i.done"
  ) &
}

# sanitizer_start_fuzzer FOLDER LOGS I FUZZER SECONDS MAX_LEN: one fuzzer in the background, over
# FOLDER/fuzz/corpus-READER (which keeps what it finds for the next run); an input that fails is
# kept in FOLDER/fuzz/crashes/. Its time and result go to LOGS/I.done.
sanitizer_start_fuzzer() {
  local build=$1 logs=$2 i=$3 fuzzer=$4 seconds=$5 max_len=$6 path reader
  path=$(sanitizer_binary "$build" "$fuzzer")
  reader=${fuzzer#fuzz_}
  (
    local begun=$SECONDS result=passed code=0
    if [ -z "$path" ]; then
      echo "no $fuzzer in $build" >"$logs/$i.log"
      code=1
    else
      mkdir -p "$build/fuzz/crashes"
      # -timeout: one input that takes 10 s is a hang of the reader; the outer deadline only
      # bounds a fuzzer that never ends.
      timeout --kill-after=10 $((seconds + 600)) "$path" -max_total_time="$seconds" -rss_limit_mb=1024 \
        -timeout=10 -max_len="$max_len" -artifact_prefix="$build/fuzz/crashes/$reader-" -print_final_stats=0 \
        "$build/fuzz/corpus-$reader" >"$logs/$i.full" 2>&1 </dev/null || code=$?
      if [ "$code" = 0 ]; then
        grep -E '^#[0-9]+.*DONE|^Done' "$logs/$i.full" | tail -n 1 >"$logs/$i.log" || true
      else
        tail -n 40 "$logs/$i.full" >"$logs/$i.log"
        echo "$fuzzer found a failure; its input is kept in $build/fuzz/crashes/" >>"$logs/$i.log"
      fi
    fi
    if [ "$code" = 124 ]; then
      result="failed: no end within its deadline"
    elif [ "$code" != 0 ]; then
      result="failed (status $code)"
    fi
    echo "$((SECONDS - begun)) $result" >"$logs/$i.tmp"
    mv "$logs/$i.tmp" "$logs/$i.done"
  ) &
}
