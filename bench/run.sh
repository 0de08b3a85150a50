#!/usr/bin/env bash
# Times the listing against its goals and fails when it misses one:
#   - a large C-like file: at most 1.10 times the floor (bench/two_pass_copy:
#     the file read twice in 128 KiB blocks, the listing's own number of bytes
#     written in 512-byte blocks) and at most 0.5 times `pr -l 55`;
#   - 10,000 files of three short lines, named on the command line: at most
#     1.05 times the floor for many files (bench/two_pass_files: the same
#     opens, size queries, reads and closes in two passes, and the
#     listing's number of bytes written in 512-byte blocks), and `pr -l 55`
#     on the same names for comparison: a one-pass program needs half the
#     opens, and keeping files open between the passes is not done;
#   - EMPTY_FILES (default 200,000) empty files, found by the listing's own
#     expansion of `*`: at most 1.10 times the floor (two_pass_files
#     --folder: one directory search, the names sorted, then the same
#     opens, size queries, reads and closes in two passes, and the
#     listing's bytes in 512-byte blocks);
#   - the start-up, for a name that does not exist: at most 1.15 times a C
#     program making the same system calls and writing the same message
#     (bench/startup_floor), each started 200 times a round by
#     bench/run_times, which starts a command with posix_spawn;
#   - peak memory flat in file size: the large file's peak within 512 KiB of
#     a 1 MB file's.
# Each time is the median of rounds in which the commands alternate in
# order, so that a slow spell of the machine falls on all of them alike;
# each ratio is the median of the rounds' own ratios, with their
# interquartile range beside it. The run is held to the first three of the
# cores it may use, where taskset can: on a machine of many cores a command
# the scheduler moves between them is timed with its moves, and the rounds
# spread less when every command runs on the same few.
#   bench/run.sh [--report-only] [BUILD_DIR] [MEGABYTES] [ROUNDS] [EMPTY_FILES]
# --report-only prints the figures and the verdict but exits 0 on a miss
# (for smoke runs on small inputs, whose ratios say little).
set -euo pipefail
export LC_ALL=C
report_only=0
if [ "${1:-}" = --report-only ]; then
  report_only=1
  shift
fi
build=${1:-build}
mb=${2:-60}
rounds=${3:-15}
empty_files=${4:-200000}
files=10000
starts=200
for b in vellix two_pass_copy two_pass_files run_times startup_floor; do
  [ -x "$build/$b" ] || { echo "bench: $build/$b not built" >&2; exit 1; }
done
vellix=$(realpath "$build/vellix")
floor=$(realpath "$build/two_pass_copy")
files_floor=$(realpath "$build/two_pass_files")
run_times=$(realpath "$build/run_times")
startup_floor=$(realpath "$build/startup_floor")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A C-like text of about the given number of bytes.
here=$(cd "$(dirname "$0")" && pwd)
make_text() {  # bytes file
  awk -v want="$1" -f "$here/c_text.awk" > "$2"
}

make_text $((mb * 1024 * 1024)) "$work/big.c"
make_text $((1024 * 1024)) "$work/small.c"
mkdir "$work/many"
awk -v n="$files" -v dir="$work/many" 'BEGIN {
  for (i = 0; i < n; i++) {
    f = sprintf("%s/f%05d.c", dir, i)
    printf "/* file %d */\nint value_%d = %d;\n/* end */\n", i, i, i > f
    close(f)
  }
}'
mkdir "$work/empty" "$work/none"
(cd "$work/empty" && seq -f 'e%07.0f.c' 1 "$empty_files" | xargs touch)

# timed NAME OUTPUT COMMAND...: runs COMMAND with standard output to OUTPUT
# and adds its wall time in seconds to the list of NAME.
timed() {
  local name=$1 out=$2 t0 t1
  shift 2
  # The last output goes first, so that freeing it is not timed.
  rm -f "$out"
  t0=$EPOCHREALTIME
  "$@" > "$out"
  t1=$EPOCHREALTIME
  awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.6f\n", a - b }' >> "$work/t_$name"
}
# started NAME COMMAND...: starts COMMAND $starts times in a folder holding
# nothing, its output and messages to /dev/null, and adds the wall time of
# all the starts to the list of NAME.
started() {
  local name=$1
  shift
  (cd "$work/none" && "$run_times" "$starts" "$@" > "$work/start" 2> /dev/null)
  awk '{ print $1 }' "$work/start" >> "$work/t_$name"
}
. "$here/measure.sh"
pin_to_cores "$(allowed_cores 3)"

# The floors write as many bytes as the listings hold.
"$vellix" "$work/big.c" > "$work/out"
listing_bytes=$(wc -c < "$work/out")

# One round runs every command once, in turn forwards and backwards.
commands=(big_vellix big_pr big_floor many_vellix many_pr many_floor many_glob
  empty_vellix empty_floor start_vellix start_floor)
run() {
  case $1 in
    big_vellix) timed "$1" "$work/out" "$vellix" "$work/big.c" ;;
    big_pr) timed "$1" "$work/out" pr -l 55 "$work/big.c" ;;
    big_floor) timed "$1" "$work/out" "$floor" "$work/big.c" "$listing_bytes" ;;
    many_vellix) (cd "$work/many" && timed "$1" "$work/out" "$vellix" "${names[@]}") ;;
    many_pr) (cd "$work/many" && timed "$1" "$work/out" pr -l 55 "${names[@]}") ;;
    many_floor) (cd "$work/many" && timed "$1" "$work/out" "$files_floor" "$many_bytes" "${names[@]}") ;;
    many_glob) (cd "$work/many" && timed "$1" "$work/out" "$vellix" '*.c') ;;
    empty_vellix) (cd "$work/empty" && timed "$1" "$work/out" "$vellix" '*') ;;
    empty_floor) (cd "$work/empty" && timed "$1" "$work/out" "$files_floor" "$empty_bytes" --folder) ;;
    start_vellix) started "$1" "$vellix" missing.c ;;
    start_floor) started "$1" "$startup_floor" missing.c ;;
  esac
}
names=()
while IFS= read -r name; do names+=("$name"); done < <(cd "$work/many" && ls)
many_bytes=$(cd "$work/many" && "$vellix" "${names[@]}" | wc -c)
empty_bytes=$(cd "$work/empty" && "$vellix" '*' | wc -c)
run_rounds "$rounds"

peak() { /usr/bin/time -f %M "$vellix" "$1" 2>&1 >/dev/null | tail -n 1; }
small_kib=$(peak "$work/small.c")
large_kib=$(peak "$work/big.c")

bv=$(median big_vellix); bp=$(median big_pr); bf=$(median big_floor)
mv=$(median many_vellix); mp=$(median many_pr); mf=$(median many_floor)
mg=$(median many_glob)
ev=$(median empty_vellix); ef=$(median empty_floor)
sv=$(median start_vellix); sf=$(median start_floor)
printf 'bench: medians of %d rounds, seconds, on %s\n' "$rounds" "$pinned"
printf '  %d MB file, listing of %d bytes:\n' "$mb" "$listing_bytes"
printf '    vellix %.3f   pr -l 55 %.3f   floor %.3f\n' "$bv" "$bp" "$bf"
printf '  %d files of three lines, by name, listing of %d bytes:\n' \
  "$files" "$many_bytes"
printf '    vellix %.3f   pr -l 55 %.3f   floor %.3f\n' "$mv" "$mp" "$mf"
printf '    (vellix '"'*.c'"' %.3f, not a goal)\n' "$mg"
printf '  %d empty files, by the pattern *, listing of %d bytes:\n' \
  "$empty_files" "$empty_bytes"
printf '    vellix %.3f   floor %.3f\n' "$ev" "$ef"
printf '  start-up, no file found, %d starts:\n' "$starts"
printf '    vellix %.3f (%.0f us each)   floor %.3f (%.0f us each)\n' \
  "$sv" "$(awk -v t="$sv" -v n="$starts" 'BEGIN { print t / n * 1e6 }')" \
  "$sf" "$(awk -v t="$sf" -v n="$starts" 'BEGIN { print t / n * 1e6 }')"
printf '  peak memory: 1 MB file %d KiB, %d MB file %d KiB\n' \
  "$small_kib" "$mb" "$large_kib"
printf 'bench: goals\n'
# goal_ratio LABEL A B LIMIT: the median of the rounds' A / B against LIMIT,
# with the interquartile range beside it.
goal_ratio() {
  local r
  r=$(round_ratios "$2" "$3")
  goal "$1" "$(ratio_median "$r")" "$4" "${r#* }"
}
goal_ratio "$mb MB file: vellix / floor" big_vellix big_floor 1.10
goal_ratio "$mb MB file: vellix / pr -l 55" big_vellix big_pr 0.5
goal_ratio "$files files: vellix / floor" many_vellix many_floor 1.05
goal_ratio "$empty_files empty files: vellix / floor" empty_vellix empty_floor 1.10
goal_ratio "start-up: vellix / C floor" start_vellix start_floor 1.15
goal "peak memory growth, KiB" $((large_kib - small_kib)) 512

end_with_verdict
