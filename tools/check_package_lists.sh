#!/usr/bin/env bash
# Checks that debian/control's Build-Depends name the packages that
# tools/packages.list marks for it, and no others: "control" ones as they
# are, "control-tests" ones with <!nocheck>. debhelper-compat is the
# packaging's own and in no list.
# Usage: tools/check_package_lists.sh
set -eEuo pipefail
# A failing command says where it failed.
trap 'echo "check_package_lists: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")/.."

# Build-Depends, one "PACKAGE FORM" a line, sorted.
control=$(awk '
  /^Build-Depends:/ { field = 1; sub(/^Build-Depends:/, ""); }
  field && /^[^ \t]/ && !/^Build-Depends:/ { field = 0 }
  field { text = text " " $0 }
  END {
    n = split(text, deps, ",")
    for (i = 1; i <= n; i++) {
      dep = deps[i]
      form = dep ~ /<!nocheck>/ ? "control-tests" : "control"
      gsub(/\([^)]*\)|<[^>]*>|\[[^]]*\]/, "", dep)
      gsub(/[ \t]+/, "", dep)
      if (dep != "" && dep != "debhelper-compat") print dep, form
    }
  }' debian/control | sort)
lists=$(for section in build tests ci; do bash tools/package_list.sh --control "$section"; done | sort)
if [ "$control" != "$lists" ]; then
  echo "debian/control's Build-Depends and tools/packages.list disagree:" >&2
  comm -3 <(echo "$control") <(echo "$lists") |
    sed 's/^\t/  in tools\/packages.list only: /; t; s/^/  in debian\/control only: /' >&2
  exit 1
fi
echo "debian/control names the $(echo "$lists" | wc -l) packages that tools/packages.list marks for it"
