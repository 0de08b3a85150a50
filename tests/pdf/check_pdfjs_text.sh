#!/bin/sh
# The text pdf.js reads from the PDF of a multi-script file equals the
# file's lines. pdf.js comes from npm, installed beside its lock file by
# `tools/install_missing.sh tests`; where it or node is missing the check
# is skipped, unless VELLIX_PDFJS_TESTS=required.
#
# Usage: check_pdfjs_text.sh VELLIX PDFJS_DIR SOURCE_DIR
set -eu
vellix=$1 modules=$2/node_modules here=$3
if ! command -v node >/dev/null 2>&1 || [ ! -d "$modules/pdfjs-dist" ]; then
  if [ "${VELLIX_PDFJS_TESTS:-}" = required ]; then
    echo "pdf.js is required but not installed in $modules" >&2
    exit 1
  fi
  echo "skipped: pdf.js is not installed (bash tools/install_missing.sh tests)"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sample=$here/pdfjs/multi_script.txt
SOURCE_DATE_EPOCH=1700000000 "$vellix" --pdf "$sample" >"$dir/out.pdf"
# pdf.js warns that it cannot draw without a canvas; only its text is read.
node "$here/check_pdfjs_text.mjs" "$modules" "$dir/out.pdf" "$sample" \
  >"$dir/err" 2>&1 || {
  grep -v -e 'Warning' -e 'canvas' -e 'Require stack' -e 'pdf.mjs' \
    "$dir/err" >&2
  exit 1
}
