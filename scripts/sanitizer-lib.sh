# Helpers of the sanitizer suites (scripts/sanitize-asan.sh, scripts/sanitize-tsan.sh; not yet in scripts/test.sh), sourced
# after `here` is set: one build tree per sanitizer, and its test binaries run side by side, each
# on a private display, with its output kept whole and printed in the suite's order.

# sanitizer_configure FOLDER OPTION: configures FOLDER as a Debug build (assertions on, -O1, line
# tables only: enough for the reports) with the CMake OPTION turned on.
sanitizer_configure() {
  cmake -S "$here" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DLAPIZOR_BENCH=OFF "$2=ON" >/dev/null
}

# sanitizer_build FOLDER TARGET...: builds the targets given in FOLDER, nothing else.
sanitizer_build() {
  local build=$1
  shift
  cmake --build "$build" -j"$(nproc)" --target "$@"
}

# sanitizer_test_targets FOLDER: the test binaries the configured tree defines (test_<library>),
# so that a new library's tests are taken with no edit here.
sanitizer_test_targets() {
  ninja -C "$1" -t targets all | sed -n 's/^\(test_[a-z0-9_]*\): phony$/\1/p' | sort
}

# sanitizer_run FOLDER RUN...: runs each RUN, "BINARY SHARDS FILTER [VARIABLE=VALUE...]" (FILTER as
# --gtest_filter takes it, the variables set for it alone), as SHARDS gtest shards, as many at once as there are cores, each on a private
# display (every test that wants one gets one) from its binary's folder, as ctest runs it. A run
# fails on a failed test, a sanitizer report (the sanitizers' options halt on the first), a
# skipped test and its deadline. Each one's output is printed whole, in order, with its time;
# false when any failed.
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
  local names=() shard_counts=() shard_indexes=() filters=() variables=()
  local run binary shards filter vars k
  for run in "$@"; do
    read -r binary shards filter vars <<<"$run"
    for ((k = 0; k < shards; k++)); do
      names+=("$binary"); shard_counts+=("$shards"); shard_indexes+=("$k"); filters+=("$filter")
      variables+=("$vars")
    done
  done
  local total=${#names[@]} jobs next=0 printed=0 running=0 status=0 started=$SECONDS
  jobs=$(nproc)
  while [ "$printed" -lt "$total" ]; do
    if [ "$next" -lt "$total" ] && [ "$running" -lt "$jobs" ]; then
      sanitizer_start_shard "$build" "$logs" "$next" "${names[$next]}" "${shard_counts[$next]}" \
        "${shard_indexes[$next]}" "${filters[$next]}" "${variables[$next]}"
      next=$((next + 1))
      running=$((running + 1))
      continue
    fi
    wait -n || true
    running=$((running - 1))
    while [ "$printed" -lt "$next" ] && [ -e "$logs/$printed.done" ]; do
      local result took
      read -r took result <"$logs/$printed.done"
      echo "-- ${names[$printed]} shard $((shard_indexes[printed] + 1))/${shard_counts[$printed]}: $took s, $result"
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
  path=$(find "$(cd "$build" && pwd)/tests" -name "$binary" -type f -perm -u+x | sed -n 1p)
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
    elif grep -q '^\[  SKIPPED \]' "$logs/$i.log"; then
      result="skipped tests (each must run here)"
    fi
    echo "$((SECONDS - begun)) $result" >"$logs/$i.tmp"
    mv "$logs/$i.tmp" "$logs/$i.done"
  ) &
}
