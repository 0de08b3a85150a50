#!/usr/bin/env bash
# Renders the first listing page of the PDF listing of docs/tally.c, the
# fixed sample kept beside the picture, to docs/pdf-page.png, and that of
# docs/greetings.c (Chinese, Japanese, Korean, Hebrew, Arabic, Devanagari,
# emoji) to
# docs/pdf-unicode-page.png, and the first listing sheet of
# `--2up --line-numbers` (tally.c's pages 1 and 2) to docs/pdf-2up-sheet.png:
# the pictures shown in the README under "Printing". SOURCE_DATE_EPOCH
# fixes the date in the headers, which would otherwise be when the samples
# were checked out. Needs Debian's poppler-utils, and for the second the fallback
# fonts of the README's install line (fonts-wqy-microhei, fonts-noto-cjk,
# fonts-symbola, fonts-lohit-deva).
# Usage: docs/render_pdf_page.sh [VELLIX]   (the command; default build/vellix)
set -euo pipefail
cd "$(dirname "$0")/.."
vellix=$(realpath "${1:-build/vellix}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1798761600  # 2027-01-01 00:00 UTC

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

(cd docs && "$vellix" --pdf --paper=letter --2up --line-numbers -40 tally.c) \
  >"$work/two-up.pdf"
pdftoppm -png -gray -r 60 -f 2 -l 2 -singlefile "$work/two-up.pdf" \
  docs/pdf-2up-sheet
echo "docs/pdf-2up-sheet.png: the first sheet of the two-up PDF listing of" \
  "docs/tally.c, $(wc -c <docs/pdf-2up-sheet.png) bytes"
