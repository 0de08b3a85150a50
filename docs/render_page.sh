#!/usr/bin/env bash
# Renders one page of a real Vellix listing to docs/listing-page.png, the
# picture shown in the README. Needs Debian's enscript and ghostscript.
# Usage: docs/render_page.sh [VELLIX [FILE [PAGE]]]
#   VELLIX  the command (default build/vellix)
#   FILE    the file to list (default src/listing/text_stream.cpp)
#   PAGE    the sheet to render, 1 being the contents (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
vellix=${1:-build/vellix}
file=${2:-src/listing/text_stream.cpp}
sheet=${3:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$vellix" "$file" >"$work/listing.prn"
# A printer takes CR as a return to the left margin, so dropping it before
# enscript gives the same page. enscript breaks pages at the form feeds;
# 66 lines is a Letter page at six lines an inch.
tr -d '\r' <"$work/listing.prn" |
  enscript -q -B -f Courier10 -L 66 -M Letter --margins=54:54:36:36 \
    -o "$work/listing.ps"
# A thin frame marks the edge of the sheet on a white background.
gs -q -dSAFER -sDEVICE=pnggray -r96 -dTextAlphaBits=4 -sPageList="$sheet" \
  -o docs/listing-page.png \
  -c '<< /EndPage { exch pop 2 ne { gsave 0.8 setlinewidth 1 1 610 790 rectstroke grestore true } { false } ifelse } >> setpagedevice' \
  -f "$work/listing.ps"
echo "docs/listing-page.png: sheet $sheet of the listing of $file"
