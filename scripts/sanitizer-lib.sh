# Helpers of the sanitizer suites (scripts/test-sanitizer-*.sh), sourced after `here` is set: one
# build tree per sanitizer, and its runs (gtest shards, fuzzers) side by side through the scripts'
# scheduler, each test on a private display, with its output kept whole and printed in order.
source "$here/scripts/run-jobs.sh"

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

# sanitizer_run FOLDER RUN...: runs each RUN, as many at once as there are cores, through the
# scripts' scheduler (scripts/run-jobs.sh). A RUN is "BINARY SHARDS FILTER [VARIABLE=VALUE...]": a
# test binary as SHARDS gtest shards (FILTER as --gtest_filter takes it, the variables set for it
# alone), each on a private display (every test that wants one gets one) from its binary's folder,
# as ctest runs it, through scripts/run-gtest.sh; or "fuzz_READER SECONDS MAX_LEN": a fuzzer for
# SECONDS over FOLDER/fuzz/corpus-READER, inputs up to MAX_LEN bytes. A run fails on a failed test,
# a sanitizer report (the sanitizers' options halt on the first), what run-gtest.sh fails (no test
# run, a skipped or disabled test), a fuzzer's find and its time limit: 1800 s for a shard, far
# beyond a loaded two-core machine's time for the slowest, so that only a hang meets it, and the
# fuzzer's own time and 600 s for a fuzzer. Each one's output is printed whole, in order, with its
# time; false when any failed.
sanitizer_run() {
  local build=$1
  shift
  local home
  home=$(mktemp -d)
  # Tests never see the real home folder, even when this suite runs alone.
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
         XDG_CACHE_HOME="$home/.cache"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  export LAPIZOR_FIXTURES="$here/tests/files/samples" LAPIZOR_SOURCE="$here" LAPIZOR_BINARY="$build"
  export LAPIZOR_REQUIRE_DISPLAY=1
  # The software renderer's threads: one a run, the runs filling the cores.
  export LP_NUM_THREADS=1
  # The GL driver's shader cache writes from threads of its own, whose barrier TSan takes for a
  # race in the driver; a test gains nothing from a cache of shaders, so the driver keeps none.
  export MESA_SHADER_CACHE_DISABLE=true
  local run binary shards filter vars k status=0 started=$SECONDS
  for run in "$@"; do
    read -r binary shards filter vars <<<"$run"
    if [[ $binary == fuzz_* ]]; then
      # One process for its whole time; its "shards" are its seconds, its "filter" the input size.
      jobs_add "$binary for $shards s" $((shards + 600)) sanitizer_fuzz "$build" "$binary" "$shards" "$filter"
      continue
    fi
    for ((k = 0; k < shards; k++)); do
      # shellcheck disable=SC2086 # the variables are words of their own
      jobs_add "$binary shard $((k + 1))/$shards" 1800 sanitizer_shard "$build" "$binary" "$shards" "$k" \
        "$filter" $vars
    done
  done
  jobs_run "$(nproc)" || status=1
  echo "-- ${#jobs_names[@]} runs side by side: $((SECONDS - started)) s"
  rm -rf "$home"
  return $status
}

# sanitizer_shard FOLDER BINARY SHARDS INDEX FILTER [VARIABLE=VALUE...]: shard INDEX of SHARDS of
# the test binary BINARY of FOLDER, through scripts/run-gtest.sh, on a private display, from the
# binary's folder.
sanitizer_shard() {
  local build=$1 binary=$2 shards=$3 index=$4 filter=$5 path
  shift 5
  path=$(sanitizer_binary "$build" "$binary")
  if [ -z "$path" ]; then
    echo "FAIL: no $binary in $build"
    return 1
  fi
  cd "$(dirname "$path")" || return 1
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index env -u DISPLAY "$@" \
    bash "$here/scripts/with-display.sh" bash "$here/scripts/run-gtest.sh" "$path" --gtest_brief=1 \
    --gtest_filter="$filter"
}

# sanitizer_fuzz FOLDER FUZZER SECONDS MAX_LEN: the fuzzer for SECONDS over FOLDER/fuzz/corpus-READER
# (which keeps what it finds for the next run); an input that fails is kept in FOLDER/fuzz/crashes/.
# Prints its last line of statistics, or the end of its output and where the input is.
sanitizer_fuzz() {
  local build=$1 fuzzer=$2 seconds=$3 max_len=$4 path reader code=0
  path=$(sanitizer_binary "$build" "$fuzzer")
  reader=${fuzzer#fuzz_}
  if [ -z "$path" ]; then
    echo "FAIL: no $fuzzer in $build"
    return 1
  fi
  mkdir -p "$build/fuzz/crashes"
  # -timeout: one input that takes 10 s is a hang of the reader.
  "$path" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 -max_len="$max_len" \
    -artifact_prefix="$build/fuzz/crashes/$reader-" -print_final_stats=0 "$build/fuzz/corpus-$reader" \
    >"$build/fuzz/$reader.log" 2>&1 || code=$?
  if [ "$code" = 0 ]; then
    grep -E '^#[0-9]+.*DONE|^Done' "$build/fuzz/$reader.log" | tail -n 1 || true
    return 0
  fi
  tail -n 40 "$build/fuzz/$reader.log"
  echo "FAIL: $fuzzer found a failure (status $code); its input is kept in $build/fuzz/crashes/"
  return 1
}
