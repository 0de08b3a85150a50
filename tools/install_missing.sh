#!/usr/bin/env bash
# Installs with apt-get those of the named Debian packages that are missing,
# and says which it installed and how long that took.
# Usage: tools/install_missing.sh [--no-install-recommends] PACKAGE...
set -euo pipefail
options=()
if [ "${1:-}" = --no-install-recommends ]; then
  options+=("$1")
  shift
fi
need=()
for pkg in "$@"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  t0=$EPOCHREALTIME
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${options[@]}" "${need[@]}"
  echo "installed ${need[*]} in $(awk -v a="$EPOCHREALTIME" -v b="$t0" 'BEGIN { printf "%.1f", a - b }') s"
fi
