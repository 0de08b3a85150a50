#!/usr/bin/env bash
# Prints the packages of one section of tools/packages.list, one a line;
# with --control, each with its Build-Depends form ("control" or
# "control-tests") beside it, the packages that debian/control names only.
# Usage: tools/package_list.sh [--control] build|tests|ci
set -eEuo pipefail
# A failing command says where it failed.
trap 'echo "package_list: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
control=no
if [ "${1:-}" = --control ]; then
  control=yes
  shift
fi
[ $# -eq 1 ] || {
  echo "usage: tools/package_list.sh [--control] build|tests|ci" >&2
  exit 2
}
awk -v want="[$1]" -v control="$control" '
  /^[[:space:]]*(#|$)/ { next }
  /^\[/ { section = $1; seen[section] = 1; next }
  section == want {
    if (control == "no") print $1
    else if (NF > 1) print $1, $2
  }
  END { if (!(want in seen)) { print "no section " want " in the list" > "/dev/stderr"; exit 1 } }
' "$(dirname "$0")/packages.list"
