#!/usr/bin/env bash
# Fuzzes the UI's image and font readers (TGA decoder, BMF description) with libFuzzer under
# AddressSanitizer + UndefinedBehaviorSanitizer for a short while each. The targets are built by
# CMake with LAPIZOR_FUZZ (clang) in build-fuzz/, like the design file readers' (their script
# shares that folder). A failing input is kept in build-fuzz-ui/crashes/. With --build-only it
# builds the targets and makes the seeds, and runs nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${LAPIZOR_FUZZ_SECONDS:-15}
out="$here/build-fuzz-ui"
mkdir -p "$out/crashes" "$out/seeds"

echo "-- building the fuzz targets (clang, LAPIZOR_FUZZ)"
fuzz="$here/build-fuzz"
bash "$here/scripts/configure-fuzz.sh" "$fuzz"
ninja -C "$fuzz" -j"$(nproc)" fuzz_tga fuzz_bmf
for target in fuzz_tga fuzz_bmf; do
  cp -f "$(find "$fuzz/tests" -name "$target" -type f -perm -u+x | sed -n 1p)" "$out/$target"
done

echo "-- seeds: the generated resources and small hand-made images"
g++ -std=c++17 -O1 -I"$here" "$here/tools/ResourceGenerator.cpp" $(pkg-config --cflags --libs freetype2) \
  -o "$out/resgen"
mkdir -p "$out/res"
"$out/resgen" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/res/"
mkdir -p "$out/corpus-tga" "$out/corpus-bmf"
cp -f "$out/res/uitext.fnt" "$out/corpus-bmf/"
# 2 x 2 images: uncompressed 32-bit bottom-up, top-down, 24-bit, and run-length.
printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\40\10\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20' >"$out/corpus-tga/raw32.tga"
printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\40\50\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20' >"$out/corpus-tga/topdown.tga"
printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\30\0\1\2\3\4\5\6\7\10\11\12\13\14' >"$out/corpus-tga/raw24.tga"
printf '\0\0\12\0\0\0\0\0\0\0\0\0\4\0\2\0\40\10\203\1\2\3\4\3\5\6\7\10\11\12\13\14\15\16\17\20\21\22\23\24' \
  >"$out/corpus-tga/rle32.tga"
printf '\0\0\3\0\0\0\0\0\0\0\0\0\2\0\2\0\10\0\1\2\3\4' >"$out/corpus-tga/grey.tga"

[ "${1:-}" = --build-only ] && exit 0

status=0
for reader in tga bmf; do
  echo "-- fuzz_$reader for ${seconds}s"
  if ! "$out/fuzz_$reader" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 -max_len=16384 \
        -artifact_prefix="$out/crashes/$reader-" -print_final_stats=0 "$out/corpus-$reader" \
        >"$out/fuzz_$reader.log" 2>&1; then
    echo "fuzz_$reader found a failure; input kept in $out/crashes/" >&2
    tail -n 40 "$out/fuzz_$reader.log" >&2
    status=1
  else
    grep -E '^#[0-9]+.*DONE|^Done' "$out/fuzz_$reader.log" | tail -n1 || true
  fi
done
exit $status
