#!/usr/bin/env bash
# Formats every one of Lapizor's own C and C++ sources in place with the style of .clang-format.
# CLANG_FORMAT names the program (default: clang-format; the style is written for version 14).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/format-files.sh"
own_sources | xargs -0 -r "$clang_format" -i --style=file
