#!/usr/bin/env bash
# Times the wildcard expansion of the start-up for a pattern matching 10,000
# and then 100,000 empty files, and prints both times and their ratio.
# Usage: bench/expand_bench.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if [ ! -x "$build/expand_timer" ]; then
  cmake -B "$build" >/dev/null
  cmake --build "$build" --target expand_timer -j "$(nproc)" >/dev/null
fi
timer=$(realpath "$build/expand_timer")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best of five runs, in milliseconds; checks the number of matches.
best_ms() {
  local count=$1 best= line n ms
  for _ in 1 2 3 4 5; do
    line=$(cd "$work" && "$timer" '*.c')
    read -r n ms <<<"$line"
    if [ "$n" != "$count" ]; then
      echo "expected $count matches, got $n" >&2
      exit 1
    fi
    if [ -z "$best" ] || awk "BEGIN{exit !($ms < $best)}"; then best=$ms; fi
  done
  echo "$best"
}

made=0
results=()
for count in 10000 100000; do
  (cd "$work" && seq -f '%06g.c' "$((made + 1))" "$count" | xargs touch)
  made=$count
  ms=$(best_ms "$count")
  results+=("$ms")
  printf '%7d matches: %8.2f ms\n' "$count" "$ms"
done
awk -v a="${results[0]}" -v b="${results[1]}" \
  'BEGIN { printf "ratio 100000/10000: %.1f\n", b / a }'
