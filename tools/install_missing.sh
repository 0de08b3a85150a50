#!/usr/bin/env bash
# Installs with apt-get, without recommends, the packages of
# tools/packages.list that are missing here: those of the build and of
# every section named (tests, ci). It says which it installs, and for what,
# before it does; as a user who is not root it runs apt-get through sudo.
# Usage: tools/install_missing.sh [build] [tests] [ci]
set -eEuo pipefail
# A failing command says where it failed.
trap 'echo "install_missing: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
here=$(cd "$(dirname "$0")" && pwd)
sections=(build)
for section in "$@"; do
  case $section in
    build) ;;
    tests | ci) sections+=("$section") ;;
    *)
      echo "usage: tools/install_missing.sh [build] [tests] [ci]" >&2
      exit 2
      ;;
  esac
done

# installed PACKAGE: true when dpkg holds PACKAGE installed (a package
# removed but for its configuration files is not).
installed() {
  [ "$(dpkg-query -W -f '${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

need=()
for section in "${sections[@]}"; do
  mapfile -t listed < <(bash "$here/package_list.sh" "$section")
  missing=()
  for pkg in "${listed[@]}"; do
    installed "$pkg" || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "install_missing: for the $section: ${missing[*]}"
    need+=("${missing[@]}")
  else
    echo "install_missing: for the $section: nothing missing"
  fi
done
# pdf.js, which the tests' check of a browser viewer's text reads with
# node, comes from npm at the version its lock file holds, into
# tests/pdf/pdfjs/node_modules (no root needed; git ignores it).
install_pdfjs() {
  local dir=$here/../tests/pdf/pdfjs
  [ -d "$dir/node_modules/pdfjs-dist" ] && [ "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ] && return 0
  if ! command -v npm >/dev/null 2>&1; then
    echo "install_missing: npm is missing, so pdf.js is not installed and its check is skipped"
    return 0
  fi
  echo "install_missing: for the tests: pdf.js from npm, into tests/pdf/pdfjs/node_modules"
  npm ci --prefix "$dir" --ignore-scripts --omit=optional --no-audit --no-fund --loglevel=error
}
wants_pdfjs=no
for section in "${sections[@]}"; do [ "$section" = tests ] && wants_pdfjs=yes; done
if [ ${#need[@]} -eq 0 ]; then
  [ $wants_pdfjs = no ] || install_pdfjs
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || {
    echo "install_missing: installing needs root or sudo, and there is no sudo:" \
      "run this as root" >&2
    exit 1
  }
  sudo=(sudo)
  echo "install_missing: installing ${#need[@]} packages with apt-get through sudo"
else
  echo "install_missing: installing ${#need[@]} packages with apt-get"
fi
t0=$EPOCHREALTIME
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=300)
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${need[@]}"
echo "install_missing: installed ${need[*]} in $(awk -v a="$EPOCHREALTIME" -v b="$t0" 'BEGIN { printf "%.1f", a - b }') s"
[ $wants_pdfjs = no ] || install_pdfjs
