#!/usr/bin/env bash
# Checks what `cmake --install` and `cpack -G DEB` put in place: the command
# and its manual page, nothing else, and the package's control fields.
# Usage: tools/check_package.sh [BUILD_DIR]   (a built tree; default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "package: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
installed=$(cd "$scratch/prefix" && find . -type f | LC_ALL=C sort)
expected=$'./bin/vellix\n./share/man/man1/vellix.1'
[ "$installed" = "$expected" ] || fail "cmake --install put in place:"$'\n'"$installed"
[ "$("$scratch/prefix/bin/vellix" --version)" = $'Vellix 1.0\r' ] ||
  fail "the installed command does not answer --version"

rm -f "$build"/vellix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/vellix_1.0_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no vellix_1.0 package"
deb=${debs[0]}

dpkg-deb -c "$deb"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
expected=$'./usr/bin/vellix\n./usr/share/man/man1/vellix.1.gz'
[ "$files" = "$expected" ] || fail "the package holds:"$'\n'"$files"

dpkg-deb -f "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vellix ] || fail "Package is not vellix"
[ "$(field Version)" = 1.0 ] || fail "Version is not 1.0"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
field Depends | grep -q 'libc6' || fail "Depends lacks libc6 (dpkg-shlibdeps)"

dpkg-deb -x "$deb" "$scratch/deb"
[ "$("$scratch/deb/usr/bin/vellix" --version)" = $'Vellix 1.0\r' ] ||
  fail "the packaged command does not answer --version"
zcat "$scratch/deb/usr/share/man/man1/vellix.1.gz" | cmp -s - man/vellix.1 ||
  fail "the packaged manual page differs from man/vellix.1"
echo "package: $(basename "$deb") is complete"
