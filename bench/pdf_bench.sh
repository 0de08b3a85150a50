#!/usr/bin/env bash
# Times the PDF listing against the byte listing and fails when it misses a
# goal:
#   - every file under a folder (default /usr/include), named on the command
#     line, both commands held to three cores (`taskset -c 0-2`, where it
#     can), so that the figure does not depend on how many cores the machine
#     has spare for the PDF's compressing workers: `vellix --pdf` at most 2
#     times `vellix` on the same names, the two timed in turn in the same
#     rounds;
#   - a 60 MB C-like file (MEGABYTES, if fewer) on one core (`taskset -c 0`, where the PDF starts
#     no workers and the main thread makes and compresses every page): `vellix
#     --pdf` at most 4 times `vellix`;
#   - the same folder's PDF two pages a sheet (`--pdf --2up`) at most 1.1
#     times its PDF one page a sheet, timed in the same rounds;
#   - peak memory flat in input size: the PDF of a C-like file of MEGABYTES
#     (default 100) within 1 MB (1024 KiB) of the PDF of a 1 MB one, one and
#     two pages a sheet alike.
# Each time is the median of rounds in which the commands alternate in order,
# so that a slow spell of the machine falls on both alike; each ratio is the
# median of the rounds' ratios, with their interquartile range.
#   bench/pdf_bench.sh [--report-only] [BUILD_DIR] [ROUNDS] [FOLDER] [MEGABYTES]
# --report-only prints the figures and the verdict but exits 0 on a miss (for
# smoke runs on small inputs, whose ratios say little).
set -euo pipefail
export LC_ALL=C
report_only=0
if [ "${1:-}" = --report-only ]; then
  report_only=1
  shift
fi
build=${1:-build}
rounds=${2:-5}
folder=${3:-/usr/include}
mb=${4:-100}
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$build/vellix" ] || { echo "bench: $build/vellix not built" >&2; exit 1; }
vellix=$(realpath "$build/vellix")
[ -d "$folder" ] || { echo "bench: $folder is not a folder" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A build without the PDF writer would time something else.
printf 'int x;\n' > "$work/probe.c"
"$vellix" --pdf "$work/probe.c" > "$work/probe.pdf" 2>/dev/null || true
if [ "$(head -c 5 "$work/probe.pdf")" != %PDF- ]; then
  echo "bench: $vellix --pdf writes no PDF" >&2
  exit 1
fi

# Every regular file under the folder that can be read, by its name from the
# folder, sorted. The names go to one command line, so they must fit in
# ARG_MAX beside the environment; what does not fit is left out, and said.
names=()
arg_bytes=$(($(env | wc -c) + 4096))
arg_max=$(getconf ARG_MAX)
input_bytes=0
left_out=0
while IFS= read -r -d '' name; do
  name=${name#./}
  [ -r "$folder/$name" ] || continue
  need=$((${#name} + 1 + 8))
  if ((arg_bytes + need > arg_max)); then
    left_out=$((left_out + 1))
    continue
  fi
  arg_bytes=$((arg_bytes + need))
  names+=("$name")
done < <(cd "$folder" && find . -type f -print0 | sort -z)
((${#names[@]} > 0)) || { echo "bench: no readable files in $folder" >&2; exit 1; }
input_bytes=$(cd "$folder" && printf '%s\0' "${names[@]}" | xargs -0 cat | wc -c)

# timed NAME COMMAND...: runs COMMAND in the folder with standard output to
# a file and adds its wall time in seconds to the list of NAME. Its messages
# (characters the font lacks) are kept aside and counted.
timed() {
  local name=$1 t0 t1
  shift
  # The last output goes first, so that freeing it is not timed.
  rm -f "$work/out"
  t0=$EPOCHREALTIME
  (cd "$folder" && "$@" > "$work/out" 2> "$work/err_$name")
  t1=$EPOCHREALTIME
  awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.6f\n", a - b }' >> "$work/t_$name"
  wc -c < "$work/out" > "$work/bytes_$name"
}
. "$here/measure.sh"

# The one-core case runs where taskset can hold a command to one core, and
# the folder's on three cores where it can hold one to three.
core_mb=$((mb < 60 ? mb : 60))
awk -v want=$((core_mb * 1024 * 1024)) -f "$here/c_text.awk" > "$work/big60.c"
one_core=()
if taskset -c 0 true 2>/dev/null; then one_core=(taskset -c 0); fi
three_cores=()
if taskset -c 0-2 true 2>/dev/null; then three_cores=(taskset -c 0-2); fi

commands=(listing pdf pdf_2up)
if ((${#one_core[@]} > 0)); then commands+=(core_listing core_pdf); fi
run() {
  case $1 in
    listing) timed "$1" "${three_cores[@]}" "$vellix" "${names[@]}" ;;
    pdf) timed "$1" "${three_cores[@]}" "$vellix" --pdf "${names[@]}" ;;
    pdf_2up)
      timed "$1" "${three_cores[@]}" "$vellix" --pdf --2up "${names[@]}" ;;
    core_listing) timed "$1" "${one_core[@]}" "$vellix" "$work/big60.c" ;;
    core_pdf) timed "$1" "${one_core[@]}" "$vellix" --pdf "$work/big60.c" ;;
  esac
}
run_rounds "$rounds"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
# quietly_peak NAME COMMAND...: peak memory in KiB, and the processor time
# (user and system, all threads) kept as cpu_NAME.
quietly_peak() {
  local name=$1
  shift
  /usr/bin/time -o "$work/peak" -f '%M %U %S' "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.3f\n", $2 + $3 }' "$work/peak" > "$work/cpu_$name"
  awk '{ print $1 }' "$work/peak"
}
awk -v want=$((1024 * 1024)) -f "$here/c_text.awk" > "$work/small.c"
awk -v want=$((mb * 1024 * 1024)) -f "$here/c_text.awk" > "$work/big.c"
small_kib=$(peak "$vellix" --pdf "$work/small.c")
big_kib=$(peak "$vellix" --pdf "$work/big.c")
small_2up_kib=$(peak "$vellix" --pdf --2up "$work/small.c")
big_2up_kib=$(peak "$vellix" --pdf --2up "$work/big.c")
folder_listing_kib=$(cd "$folder" &&
  quietly_peak listing "${three_cores[@]}" "$vellix" "${names[@]}")
folder_pdf_kib=$(cd "$folder" &&
  quietly_peak pdf "${three_cores[@]}" "$vellix" --pdf "${names[@]}")

tl=$(median listing); tp=$(median pdf); t2=$(median pdf_2up)
printf 'bench: medians of %d rounds, seconds\n' "$rounds"
printf '  %d files under %s, %d bytes' "${#names[@]}" "$folder" "$input_bytes"
if ((left_out > 0)); then printf ' (%d more left out: ARG_MAX)' "$left_out"; fi
if ((${#three_cores[@]} > 0)); then
  printf ', on three cores\n'
else
  printf ', on every core (no taskset for three)\n'
fi
printf '    listing %.3f (%d bytes)   PDF %.3f (%d bytes, %d messages)\n' \
  "$tl" "$(cat "$work/bytes_listing")" "$tp" "$(cat "$work/bytes_pdf")" \
  "$(wc -l < "$work/err_pdf")"
printf '    PDF two pages a sheet %.3f (%d bytes)\n' "$t2" \
  "$(cat "$work/bytes_pdf_2up")"
printf '  peak memory of the PDF: 1 MB file %d KiB, %d MB file %d KiB\n' \
  "$small_kib" "$mb" "$big_kib"
printf '    two pages a sheet: 1 MB file %d KiB, %d MB file %d KiB\n' \
  "$small_2up_kib" "$mb" "$big_2up_kib"
printf '  under %s, not goals: peak memory listing %d KiB, PDF %d KiB;\n' \
  "$folder" "$folder_listing_kib" "$folder_pdf_kib"
printf '    processor time (all threads) listing %.3f s, PDF %.3f s\n' \
  "$(cat "$work/cpu_listing")" "$(cat "$work/cpu_pdf")"
if ((${#one_core[@]} > 0)); then
  tcl=$(median core_listing); tcp=$(median core_pdf)
  printf '  %d MB file on one core: listing %.3f   PDF %.3f\n' "$core_mb" \
    "$tcl" "$tcp"
else
  printf '  %d MB file on one core: not timed (no taskset)\n' "$core_mb"
fi
printf 'bench: goals\n'
r=$(round_ratios pdf listing)
goal "PDF / listing, same files" "$(ratio_median "$r")" 2 "${r#* }"
if ((${#one_core[@]} > 0)); then
  r=$(round_ratios core_pdf core_listing)
  goal "PDF / listing, $core_mb MB, one core" "$(ratio_median "$r")" 4 "${r#* }"
fi
r=$(round_ratios pdf_2up pdf)
goal "PDF two up / one up, same files" "$(ratio_median "$r")" 1.1 "${r#* }"
goal "PDF peak memory growth, KiB" $((big_kib - small_kib)) 1024
goal "PDF two up peak memory growth, KiB" $((big_2up_kib - small_2up_kib)) 1024

end_with_verdict
