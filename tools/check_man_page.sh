#!/usr/bin/env bash
# Fails when man/vellix.1 draws any warning from groff or man, or when its
# NAME line cannot be read by the manual indexer.
set -eEuo pipefail
# A failing command says where it failed.
trap 'echo "check_man_page: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")/.."
page=man/vellix.1

warnings=$(groff -ww -z -man "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  echo "man page: groff warnings" >&2
  exit 1
fi
rendered=$(mktemp)
trap 'rm -f "$rendered"' EXIT
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$rendered")
if [ -n "$warnings" ] || ! grep -q '^NAME' "$rendered"; then
  echo "$warnings" >&2
  echo "man page: man -l did not render it cleanly" >&2
  exit 1
fi
lexgrog "$page" >/dev/null
echo "man page: clean"
