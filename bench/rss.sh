#!/usr/bin/env bash
# Peak memory of the listing as inputs grow: files of 10,000 and 1,000,000
# lines, read as regular files and from a pipe as /dev/stdin (kept in a
# scratch file between the passes), and 100 against 10,000 small files on
# the command line. Long inputs must not raise the peak by more than 512 KiB;
# many files may, by the table rows they need, which is reported per file.
#   bench/rss.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
vellix=$(realpath "$build/vellix")
[ -x "$vellix" ] || { echo "bench: $vellix not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seq -f 'line %.0f of a long file' 1 10000 > "$work/short.txt"
seq -f 'line %.0f of a long file' 1 1000000 > "$work/long.txt"
mkdir "$work/many"
for ((i = 0; i < 10000; i++)); do
  printf 'file %d\nsecond line\n' "$i" > "$work/many/f$i.txt"
done

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
file_short=$(peak "$vellix" "$work/short.txt")
file_long=$(peak "$vellix" "$work/long.txt")
pipe_short=$(peak sh -c 'cat "$1" | "$0" /dev/stdin' "$vellix" "$work/short.txt")
pipe_long=$(peak sh -c 'cat "$1" | "$0" /dev/stdin' "$vellix" "$work/long.txt")
cd "$work/many"
few=$(peak "$vellix" $(seq -f 'f%.0f.txt' 0 99))
many=$(peak "$vellix" $(seq -f 'f%.0f.txt' 0 9999))

printf 'peak memory (KiB):\n'
printf '  regular file  10,000 lines %6d   1,000,000 lines %6d   difference %d\n' \
  "$file_short" "$file_long" $((file_long - file_short))
printf '  /dev/stdin    10,000 lines %6d   1,000,000 lines %6d   difference %d\n' \
  "$pipe_short" "$pipe_long" $((pipe_long - pipe_short))
printf '  files         100          %6d   10,000          %6d   %.2f KiB a file\n' \
  "$few" "$many" "$(awk -v a="$many" -v b="$few" 'BEGIN { print (a - b) / 9900 }')"

status=0
for d in $((file_long - file_short)) $((pipe_long - pipe_short)); do
  if [ "$d" -gt 512 ]; then status=1; fi
done
[ "$status" -eq 0 ] || echo "bench: peak memory grows with the length of a file" >&2
exit "$status"
