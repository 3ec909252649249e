# Sourced by format.sh and check-format.sh: which files are ours and which clang-format to run.
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "$clang_format not found (scripts/install-deps.sh installs clang-format)" >&2
  exit 1
fi
major=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$major" != 14 ]; then
  echo "warning: .clang-format is written for clang-format 14; $clang_format is version $major" >&2
fi

# Every C or C++ source of the project, NUL-separated, with its full path: the tracked ones and
# the new ones not yet added (a file git ignores is not ours), so that a file is formatted and
# checked before its `git add`; a tracked file deleted from the tree is left out.
own_sources() {
  git -C "$here" ls-files -z --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h' '*.inl' | sort -zu |
    while IFS= read -r -d '' f; do
      [ ! -e "$here/$f" ] || printf '%s\0' "$here/$f"
    done
}
