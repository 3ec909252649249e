#!/usr/bin/env bash
# Configures the libFuzzer build (clang, LAPIZOR_FUZZ, AddressSanitizer + UndefinedBehaviorSanitizer)
# in the folder given, with line tables only (-g1: enough for the reports); the fuzzing scripts
# share it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
CC=clang CXX=clang++ cmake -S "$here" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DLAPIZOR_FUZZ=ON -DLAPIZOR_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
