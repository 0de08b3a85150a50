#!/usr/bin/env bash
# Renders the first page of a Vellix listing of docs/tally.c, a fixed
# sample kept beside the picture, to docs/listing-page.png, the picture
# shown in the README. Needs Debian's enscript and ghostscript.
# Usage: docs/render_page.sh [VELLIX]   (the command; default build/vellix)
set -euo pipefail
cd "$(dirname "$0")/.."
vellix=$(realpath "${1:-build/vellix}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Listed from docs/, so that the header names the file as tally.c.
(cd docs && "$vellix" tally.c) >"$work/listing.prn"
# A printer takes CR as a return to the left margin, so dropping it before
# enscript gives the same page. enscript breaks pages at the form feeds;
# 66 lines is a Letter page at six lines an inch.
tr -d '\r' <"$work/listing.prn" |
  enscript -q -B -f Courier10 -L 66 -M Letter --margins=54:54:36:36 \
    -o "$work/listing.ps"
# Sheet 2, the first page after the contents, with a thin frame marking the
# edge of the sheet on a white background.
gs -q -dSAFER -sDEVICE=pnggray -r96 -dTextAlphaBits=4 -sPageList=2 \
  -o docs/listing-page.png \
  -c '<< /EndPage { exch pop 2 ne { gsave 0.8 setlinewidth 1 1 610 790 rectstroke grestore true } { false } ifelse } >> setpagedevice' \
  -f "$work/listing.ps"
echo "docs/listing-page.png: page 1 of the listing of docs/tally.c"
