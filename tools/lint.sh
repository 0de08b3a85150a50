#!/usr/bin/env bash
# Checks that every C++ file is formatted as .clang-format says and that
# clang-tidy finds nothing with the checks in .clang-tidy.
# Usage: tools/lint.sh [BUILD_DIR]   (default: build)
# clang-tidy reads the compile commands of BUILD_DIR; when it has none yet,
# the folder is configured (not built) to make them.
set -eEuo pipefail
# A failing command says where it failed.
trap 'echo "lint: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")/.."
build=${1:-build}

# The versioned names first, so that a machine with several LLVM versions
# gives the same result as one with only Debian's default.
pick() {
  local tool
  for tool in "$@"; do
    if command -v "$tool" >/dev/null; then
      echo "$tool"
      return
    fi
  done
  echo "lint: none of $* is installed" >&2
  exit 1
}
clang_format=$(pick clang-format-14 clang-format)
clang_tidy=$(pick clang-tidy-14 clang-tidy)

mapfile -t sources < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)

echo "lint: $clang_format over ${#sources[@]} files"
"$clang_format" --dry-run --Werror "${sources[@]}"

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
# Only the files this build compiles: a file for another host (a Windows
# start-up, say) has no compile command here and would not parse.
root=$(pwd)
mapfile -t units < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep -E "^$root/(src|tests|bench)/" | LC_ALL=C sort -u)

echo "lint: $clang_tidy over ${#units[@]} translation units"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${units[@]}" |
  xargs -0 -n 2 -P "$(nproc)" "$clang_tidy" -p "$build" --quiet \
    --extra-arg=-Wno-unknown-warning-option >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "lint: clang-tidy found problems" >&2
  exit 1
fi
echo "lint: clean"
