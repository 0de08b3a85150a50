#!/usr/bin/env bash
# Checks what the project gives its users to install, in one of three forms:
#   tools/check_package.sh [BUILD_DIR]   what `cmake --install` puts in place
#       from a built tree (default: build): the command, its manual page
#       and the licence, nothing else;
#   tools/check_package.sh --deb DEB     the Debian package that
#       dpkg-buildpackage made: its files and control fields, then installs
#       it with apt-get (as root), runs the installed command and `man
#       vellix`, compares its copyright file, and removes it again (a vellix
#       package installed before is replaced by this one afterwards);
#   tools/check_package.sh --zip WINDOWS_BUILD_DIR   the Windows download
#       made by the cross build's `zip` target: vellix.exe, the README and
#       the licence.
set -eEuo pipefail
# A failing command says where it failed.
trap 'echo "check_package: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")/.."
# The version, as project() in CMakeLists.txt gives it.
version=$(sed -n 's/^project(vellix VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || {
  echo "package: no version in CMakeLists.txt's project()" >&2
  exit 1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "package: $*" >&2
  exit 1
}

if [ "${1:-}" = --zip ]; then
  build=${2:?usage: tools/check_package.sh --zip WINDOWS_BUILD_DIR}
  name=vellix-$version-win64
  rm -f "$build"/vellix-*.zip
  cmake --build "$build" --target zip >/dev/null
  zip=$(cd "$build" && pwd)/$name.zip
  [ -f "$zip" ] || fail "the zip target made no $name.zip"
  # cmake reads zip files itself, so no unzip is needed.
  files=$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort)
  expected="$name/LICENSE"$'\n'"$name/README.md"$'\n'"$name/vellix.exe"
  [ "$files" = "$expected" ] || fail "the zip holds:"$'\n'"$files"
  (cd "$scratch" && cmake -E tar xf "$zip")
  unpacked=$scratch/$name
  [ "$(head -c 2 "$unpacked/vellix.exe")" = MZ ] || fail "vellix.exe is no Windows program"
  cmp -s "$unpacked/README.md" README.md || fail "the zip's README.md differs"
  cmp -s "$unpacked/LICENSE" LICENSE || fail "the zip's LICENSE differs"
  echo "package: $name.zip is complete"
  exit 0
fi

if [ "${1:-}" = --deb ]; then
  deb=${2:?usage: tools/check_package.sh --deb DEB}
  [ -f "$deb" ] || fail "no $deb"
  deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
  dpkg-deb -c "$deb"
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
  expected=$'./usr/bin/vellix\n./usr/share/doc/vellix/changelog.gz\n./usr/share/doc/vellix/copyright'
  expected+=$'\n./usr/share/lintian/overrides/vellix\n./usr/share/man/man1/vellix.1.gz'
  [ "$files" = "$expected" ] || fail "the package holds:"$'\n'"$files"

  dpkg-deb -f "$deb"
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = vellix ] || fail "Package is not vellix"
  [ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
  [ "$(field Section)" = utils ] || fail "Section is not utils"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  [ -n "$(field Description)" ] || fail "no Description"
  field Depends | grep -q 'libc6' || fail "Depends lacks libc6 (dpkg-shlibdeps)"

  # The check installs the package on a machine without vellix and removes
  # it again. A vellix package installed before (as the README installs
  # this tree's) makes way for it, and the checked package is installed in
  # its place when the check ends. A copy installed with `cmake --install`
  # under /usr/local is left alone: the checks name the package's own
  # paths.
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q
    -o DPkg::Lock::Timeout=300)
  restore=(remove vellix)
  if dpkg-query -W -f '${Status}' vellix 2>/dev/null | grep -q 'ok installed'; then
    echo "package: vellix $(dpkg-query -W -f '${Version}' vellix) is installed;" \
      "it is removed for the check, and $(basename "$deb") installed in its place after it"
    "${apt[@]}" remove vellix >"$scratch/apt.log" 2>&1 ||
      fail "apt-get remove vellix failed:"$'\n'"$(tail -n 20 "$scratch/apt.log")"
    restore=(install "$deb")
  fi
  trap '"${apt[@]}" "${restore[@]}" >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
  "${apt[@]}" install "$deb" >"$scratch/apt.log" 2>&1 ||
    fail "apt-get install $deb failed:"$'\n'"$(tail -n 20 "$scratch/apt.log")"
  [ -x /usr/bin/vellix ] || fail "the package installed no /usr/bin/vellix"
  if [ "$(command -v vellix)" != /usr/bin/vellix ]; then
    echo "package: vellix on the PATH is $(command -v vellix); the checks run /usr/bin/vellix"
  fi
  # man finds the package's page, not a copy's under /usr/local.
  export MANPATH=/usr/share/man
  [ "$(/usr/bin/vellix --version)" = "Vellix $version"$'\r' ] ||
    fail "the installed command does not answer --version with Vellix $version"
  [ "$(man -w vellix)" = /usr/share/man/man1/vellix.1.gz ] || fail "man -w vellix: $(man -w vellix)"
  zcat /usr/share/man/man1/vellix.1.gz | cmp -s - man/vellix.1 ||
    fail "the installed manual page differs from man/vellix.1"
  warnings=$(LC_ALL=C MANWIDTH=80 man vellix 2>&1 >"$scratch/man.txt") || fail "man vellix failed: $warnings"
  [ -z "$warnings" ] || fail "man vellix warned: $warnings"
  grep -q '^NAME' "$scratch/man.txt" || fail "man vellix shows no NAME section"
  cmp -s /usr/share/doc/vellix/copyright debian/copyright ||
    fail "the installed copyright file differs from debian/copyright"
  "${apt[@]}" remove vellix >"$scratch/apt.log" 2>&1 ||
    fail "apt-get remove vellix failed:"$'\n'"$(tail -n 20 "$scratch/apt.log")"
  for f in /usr/bin/vellix /usr/share/man/man1/vellix.1.gz /usr/share/doc/vellix; do
    [ ! -e "$f" ] || fail "$f is still there after apt-get remove"
  done
  echo "package: $(basename "$deb") is complete; it installs and removes with apt-get"
  exit 0
fi

build=${1:-build}
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
installed=$(cd "$scratch/prefix" && find . -type f | LC_ALL=C sort)
expected=$'./bin/vellix\n./share/doc/vellix/copyright\n./share/man/man1/vellix.1'
[ "$installed" = "$expected" ] || fail "cmake --install put in place:"$'\n'"$installed"
[ "$("$scratch/prefix/bin/vellix" --version)" = "Vellix $version"$'\r' ] ||
  fail "the installed command does not answer --version with Vellix $version"
cmp -s "$scratch/prefix/share/man/man1/vellix.1" man/vellix.1 ||
  fail "the installed manual page differs from man/vellix.1"
cmp -s "$scratch/prefix/share/doc/vellix/copyright" LICENSE ||
  fail "the installed copyright file differs from LICENSE"
echo "package: cmake --install puts in place the command, its manual page and the licence"
