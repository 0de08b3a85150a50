#!/usr/bin/env bash
# Checks what `cmake --install` and `cpack -G DEB` put in place: the command,
# its manual page and the licence, nothing else, and the package's control
# fields. With --zip, checks instead the Windows download that `cpack -G ZIP`
# makes in the cross build: vellix.exe, the README and the licence.
# Usage: tools/check_package.sh [BUILD_DIR]   (a built tree; default: build)
#        tools/check_package.sh --zip WINDOWS_BUILD_DIR   (e.g. build-win)
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "package: $*" >&2
  exit 1
}

if [ "${1:-}" = --zip ]; then
  build=${2:?usage: tools/check_package.sh --zip WINDOWS_BUILD_DIR}
  rm -f "$build"/vellix-*.zip
  (cd "$build" && cpack -G ZIP >/dev/null)
  zip=$(cd "$build" && pwd)/vellix-1.0-win64.zip
  [ -f "$zip" ] || fail "cpack made no $(basename "$zip")"
  # cmake reads zip files itself, so no unzip is needed.
  files=$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort)
  expected=$'vellix-1.0-win64/LICENSE\nvellix-1.0-win64/README.md\nvellix-1.0-win64/vellix.exe'
  [ "$files" = "$expected" ] || fail "the zip holds:"$'\n'"$files"
  (cd "$scratch" && cmake -E tar xf "$zip")
  unpacked=$scratch/vellix-1.0-win64
  [ "$(head -c 2 "$unpacked/vellix.exe")" = MZ ] || fail "vellix.exe is no Windows program"
  cmp -s "$unpacked/README.md" README.md || fail "the zip's README.md differs"
  cmp -s "$unpacked/LICENSE" LICENSE || fail "the zip's LICENSE differs"
  echo "package: $(basename "$zip") is complete"
  exit 0
fi

build=${1:-build}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
installed=$(cd "$scratch/prefix" && find . -type f | LC_ALL=C sort)
expected=$'./bin/vellix\n./share/doc/vellix/copyright\n./share/man/man1/vellix.1'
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
expected=$'./usr/bin/vellix\n./usr/share/doc/vellix/copyright\n./usr/share/man/man1/vellix.1.gz'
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
cmp -s "$scratch/deb/usr/share/doc/vellix/copyright" LICENSE ||
  fail "the package's copyright file differs from LICENSE"
echo "package: $(basename "$deb") is complete"
