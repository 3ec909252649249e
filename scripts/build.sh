#!/usr/bin/env bash
# build.sh [FOLDER] [CMAKE OPTION...] [-- TARGET...]: configures Lapizor with Ninja into build/ (or
# FOLDER) and builds it, or only the targets after "--". A folder configured earlier with another
# generator (make) has its cache and CMake's files remade for Ninja; what was built there is built
# again (ccache, when set up, makes that quick).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
options=()
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
  options+=("$1")
  shift
done
[ "${1:-}" = -- ] && shift
targets=("$@")
cache="$build/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache"; then
  echo "-- $build was configured for $(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache"); configuring it for Ninja"
  rm -rf "$cache" "$build/CMakeFiles"
fi
# ccache caches a compile that uses a precompiled header (the tests') only when told that the
# header's macros and __TIME__ may be taken as they are.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" ${targets[@]:+--target "${targets[@]}"}
