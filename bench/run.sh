#!/usr/bin/env bash
# Times the listing of a large C-like file against `pr -l 55` and against a
# plain loop that reads in 1 MiB blocks and writes 512-byte blocks, and
# measures peak memory for a small and a large input.
#   bench/run.sh [BUILD_DIR] [MEGABYTES] [ROUNDS]
set -euo pipefail
build=${1:-build}
mb=${2:-60}
rounds=${3:-7}
vellix=$build/vellix
plain=$build/plain_copy
for b in "$vellix" "$plain"; do
  [ -x "$b" ] || { echo "bench: $b not built" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A C-like text: functions of short and long lines, blank lines, comments.
make_text() {  # bytes file
  awk -v want="$1" 'BEGIN {
    srand(7); n = 0; f = 0
    while (n < want) {
      f++
      s = sprintf("/* Function %d: adds up the table and reports the total. */\n", f)
      s = s sprintf("static int function_%d(const int *table, int count) {\n", f)
      s = s "  int total = 0;\n"
      s = s "  for (int i = 0; i < count; ++i) {\n"
      s = s "    total += table[i] * " int(rand() * 1000) ";\n"
      s = s "  }\n"
      if (f % 10 == 0) {
        s = s "  /*"; for (k = 0; k < 30; k++) s = s " long comment"; s = s " */\n"
      }
      s = s "  return total;\n}\n\n"
      printf "%s", s; n += length(s)
    }
  }' > "$2"
}

make_text $((mb * 1024 * 1024)) "$work/big.c"
make_text $((1024 * 1024)) "$work/small.c"

now() { date +%s.%N; }
diff_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f\n", a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

: > "$work/t_vellix"; : > "$work/t_pr"; : > "$work/t_plain"
for ((i = 0; i < rounds; i++)); do
  t0=$(now); "$vellix" "$work/big.c" > "$work/out_vellix"; t1=$(now)
  diff_of "$t1" "$t0" >> "$work/t_vellix"
  t0=$(now); pr -l 55 "$work/big.c" > "$work/out_pr"; t1=$(now)
  diff_of "$t1" "$t0" >> "$work/t_pr"
  t0=$(now); "$plain" "$work/big.c" > "$work/out_plain"; t1=$(now)
  diff_of "$t1" "$t0" >> "$work/t_plain"
done
v=$(median < "$work/t_vellix"); p=$(median < "$work/t_pr"); c=$(median < "$work/t_plain")
printf 'listing of %d MB, median of %d rounds (seconds):\n' "$mb" "$rounds"
printf '  vellix      %.3f\n  pr -l 55    %.3f\n  plain loop  %.3f\n' "$v" "$p" "$c"
printf '  vellix / pr          %.3f  (must be at most 0.35)\n' "$(ratio "$v" "$p")"
printf '  vellix / plain loop  %.3f  (must be at most 1.3)\n' "$(ratio "$v" "$c")"

rss() { /usr/bin/time -f %M "$vellix" "$1" 2>&1 >/dev/null | tail -n 1; }
small=$(rss "$work/small.c"); large=$(rss "$work/big.c")
printf 'peak memory: 1 MB input %d KiB, %d MB input %d KiB, difference %d KiB (must be within 512)\n' \
  "$small" "$mb" "$large" $((large - small))
