#!/usr/bin/env bash
# Builds the Debian package from debian/ as a user or a distribution would,
# and checks it: dpkg-buildpackage -us -uc -b twice at once, each in a clean
# copy of the tree of its own (the tracked files, with their uncommitted
# changes), the first running the test suite and the second with nocheck;
# the two builds must give byte-identical packages. Then lintian --pedantic
# on the binary and the source package (nothing but what debian/ overrides
# with a reason), tools/check_package.sh --deb (files, install and remove
# with apt-get, manual page, copyright) and the autopkgtest in debian/tests
# on the installed package. Installing needs root (or sudo). A vellix
# package installed before is removed for the checks, and the package built
# here is installed in its place at the end; a copy under /usr/local is left
# alone.
# Usage: tools/debian_package.sh [OUT_DIR]   (default: build-deb; the
# packages and the build logs are left there)
set -eEuo pipefail
# A failing command says where it failed (errtrace: in the builds run in
# the background too).
trap 'echo "debian package: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")/.."
out=${1:-build-deb}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
installed_before=no
if dpkg-query -W -f '${Status}' vellix 2>/dev/null | grep -q 'ok installed'; then
  installed_before=yes
fi

fail() {
  echo "debian package: $*" >&2
  exit 1
}
since() { awk -v a="$EPOCHREALTIME" -v b="$1" 'BEGIN { printf "%.1f", a - b }'; }

# A commit of the work tree as it is, or HEAD when nothing is changed.
# The index is refreshed first: a file that differs from it only in its
# times (a copied clone, a touch) makes `git stash create` fail, silently.
git update-index -q --refresh >/dev/null || true
tree=$(git stash create)
tree=${tree:-HEAD}
if [ -n "$(git ls-files --others --exclude-standard)" ]; then
  echo "debian package: untracked files are left out of the build:"
  git ls-files --others --exclude-standard | sed 's/^/  /'
fi

# build NAME OPTIONS: builds the package in $scratch/NAME/vellix with
# DEB_BUILD_OPTIONS="parallel=N OPTIONS"; the log goes to OUT_DIR.
build() {
  local name=$1 options=$2 log=$out/build-$1.log t0=$EPOCHREALTIME
  mkdir -p "$scratch/$name/vellix"
  git archive "$tree" | tar -x -C "$scratch/$name/vellix"
  if ! (cd "$scratch/$name/vellix" &&
    DEB_BUILD_OPTIONS="parallel=$(nproc) $options" dpkg-buildpackage -us -uc -b) >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "dpkg-buildpackage failed in the $name build (log: $log)"
  fi
  echo "debian package: $name build (${options:-with the tests}) took $(since "$t0")s"
}
# The builds need nothing of each other, so they run side by side; both
# are waited for, so that neither is left running after a failure.
build first "" &
first=$!
build second nocheck &
second=$!
status=0
wait "$first" || status=1
wait "$second" || status=1
[ "$status" -eq 0 ] || exit 1
grep -E '^[0-9]+% tests passed' "$out/build-first.log" ||
  fail "the first build ran no tests (log: $out/build-first.log)"

# Reproducible: the same bytes from both builds, in other folders.
mapfile -t debs < <(cd "$scratch/first" && ls ./*.deb)
[ ${#debs[@]} -gt 0 ] || fail "the first build made no package"
for deb in "${debs[@]}"; do
  deb=${deb#./}
  cmp "$scratch/first/$deb" "$scratch/second/$deb" ||
    fail "$deb differs between two builds of the same tree"
  cp "$scratch/first/$deb" "$out/"
done
cp "$scratch/first"/*.changes "$scratch/first"/*.buildinfo "$out/"
echo "debian package: both builds gave the same bytes: ${debs[*]#./}"

# The source package too, from a third copy, for lintian's source checks.
mkdir -p "$scratch/source/vellix"
git archive "$tree" | tar -x -C "$scratch/source/vellix"
(cd "$scratch/source/vellix" && dpkg-buildpackage -S -us -uc -d) >"$out/build-source.log" 2>&1 ||
  fail "dpkg-buildpackage -S failed (log: $out/build-source.log)"
cp "$scratch/source"/*.dsc "$scratch/source"/*.tar.* "$out/"

t0=$EPOCHREALTIME
lintian --pedantic --info --display-experimental \
  --fail-on error,warning,info,pedantic,experimental "$out"/*_"$(dpkg-architecture -q DEB_HOST_ARCH)".changes \
  "$out"/*.dsc ||
  fail "lintian reports tags that debian/ neither fixes nor overrides"
echo "debian package: lintian --pedantic: no tags ($(since "$t0")s)"

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb=$out/vellix_${version}_$arch.deb
t0=$EPOCHREALTIME
bash tools/check_package.sh --deb "$deb"
echo "debian package: the package check took $(since "$t0")s"

# The null runner installs the package on this machine; it is removed again,
# or stays when a vellix package was there before.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
restore=(remove vellix)
[ "$installed_before" = no ] || restore=(install "$deb")
trap '"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 \
  "${restore[@]}" >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
t0=$EPOCHREALTIME
"${sudo[@]}" autopkgtest "$deb" "$scratch/first/vellix/" -- null >"$out/autopkgtest.log" 2>&1 || {
  sed -n '/@@@@ summary/,$p' "$out/autopkgtest.log" >&2
  grep -A 20 'test installed-command: \[' "$out/autopkgtest.log" >&2 || true
  fail "autopkgtest failed (log: $out/autopkgtest.log)"
}
sed -n '/@@@@ summary/,/^autopkgtest/p' "$out/autopkgtest.log" | grep -v '^autopkgtest'
echo "debian package: the autopkgtest took $(since "$t0")s"
echo "debian package: $(basename "$deb") built twice alike, lintian-clean, installs, passes its autopkgtest"
