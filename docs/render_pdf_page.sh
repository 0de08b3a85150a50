#!/usr/bin/env bash
# Renders the first listing page of the PDF listing of docs/tally.c, the
# fixed sample kept beside the picture, to docs/pdf-page.png, and that of
# docs/greetings.c (Chinese, Japanese, Korean, emoji) to
# docs/pdf-unicode-page.png: the pictures shown in the README under
# "Printing". Needs Debian's poppler-utils, and for the second the fallback
# fonts of the README's install line (fonts-wqy-microhei, fonts-noto-cjk,
# fonts-symbola).
# Usage: docs/render_pdf_page.sh [VELLIX]   (the command; default build/vellix)
set -euo pipefail
cd "$(dirname "$0")/.."
vellix=$(realpath "${1:-build/vellix}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Listed from docs/, so that the header names the file as tally.c; sheet 1
# is the contents, sheet 2 page 1.
(cd docs && "$vellix" --pdf --paper=letter tally.c) >"$work/listing.pdf"
pdftoppm -png -gray -r 60 -f 2 -l 2 -singlefile "$work/listing.pdf" docs/pdf-page
echo "docs/pdf-page.png: page 1 of the PDF listing of docs/tally.c," \
  "$(wc -c <docs/pdf-page.png) bytes"

(cd docs && "$vellix" --pdf --paper=letter greetings.c) >"$work/unicode.pdf"
pdftoppm -png -gray -r 60 -f 2 -l 2 -singlefile "$work/unicode.pdf" \
  docs/pdf-unicode-page
echo "docs/pdf-unicode-page.png: page 1 of the PDF listing of" \
  "docs/greetings.c, $(wc -c <docs/pdf-unicode-page.png) bytes"
