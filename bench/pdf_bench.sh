#!/usr/bin/env bash
# Times the PDF listing against what bounds it, and fails when it misses a
# goal. Zlib's level 1 on the PDF's own streams, one reset of the
# compressor a stream as the PDF writer does, is timed by
# bench/deflate_limit on the streams of the PDF just made, inflated: that
# much of the PDF's time no work of its own can save while its bytes stay
# the same.
#   - every file under a folder (default /usr/include), named on the command
#     line, held to three cores (the first three of those this run may use,
#     where taskset can), so that the figure does not depend on how many
#     cores the machine has spare for the PDF's compressing workers: the
#     wall time at most 1.04 times the processor time (every thread) ÷ 3,
#     that is, the three cores kept busy; and, for /usr/include, the
#     processor time outside zlib's share at most 0.43 s;
#   - a 60 MB C-like file (MEGABYTES, if fewer) on one core (where the PDF
#     starts no workers and the main thread makes and compresses every
#     page): `vellix --pdf` at most 1.04 times `vellix` plus zlib's level 1
#     on that PDF's streams;
#   - CJK_MEGABYTES (default 5) of Chinese text against as many bytes of
#     C-like text, on the three cores: the PDF at most 3 times as long, and
#     at most 20 MB (20,480 KiB) at its peak;
#   - the folder's PDF two pages a sheet (`--pdf --2up`) at most 1.1 times
#     its PDF one a sheet, the two timed in turn in the same rounds;
#   - peak memory flat in input size: the PDF of a C-like file of MEGABYTES
#     (default 100) within 1 MB (1024 KiB) of the PDF of a 1 MB one, one
#     and two pages a sheet alike; and
#     the PDF of SHAPED_MEGABYTES (default 2) of Arabic, Hebrew and
#     Devanagari, every row reordered and shaped, within 1 MB of the PDF of
#     a tenth as much.
# The shaped text's PDF against the same lines in Latin letters (as many
# characters a word, no shaping) is reported beside them, on the three
# cores.
# PDF / listing on the folder and on one core are reported beside them.
# Each time is the median of rounds in which the commands alternate in order,
# so that a slow spell of the machine falls on both alike; each ratio is the
# median of the rounds' ratios, with their interquartile range.
#   bench/pdf_bench.sh [--report-only] [BUILD_DIR] [ROUNDS] [FOLDER] [MEGABYTES]
#                      [CJK_MEGABYTES] [SHAPED_MEGABYTES]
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
cjk_mb=${5:-5}
shaped_mb=${6:-2}
here=$(cd "$(dirname "$0")" && pwd)
for b in vellix run_times deflate_limit; do
  [ -x "$build/$b" ] || { echo "bench: $build/$b not built" >&2; exit 1; }
done
vellix=$(realpath "$build/vellix")
run_times=$(realpath "$build/run_times")
deflate_limit=$(realpath "$build/deflate_limit")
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
# a file and adds its wall time in seconds to the list of NAME, and its
# processor time (every thread) to the list of NAME_cpu. Its messages
# (characters the font lacks) are kept aside and counted, and its output
# kept as out_NAME.
timed() {
  local name=$1
  shift
  # The last output goes first, so that freeing it is not timed.
  rm -f "$work/out_$name"
  (cd "$folder" && "$run_times" -o "$work/times" 1 "$@" > "$work/out_$name" \
    2> "$work/err_$name")
  awk '{ print $1 }' "$work/times" >> "$work/t_$name"
  awk '{ print $2 }' "$work/times" >> "$work/t_${name}_cpu"
  wc -c < "$work/out_$name" > "$work/bytes_$name"
}
# zlib_timed NAME PDF: adds zlib's level-1 processor time on the streams of
# PDF to the list of NAME, on the cores of the caller's `zlib_cores`.
zlib_timed() {
  "${zlib_cores[@]}" "$deflate_limit" "$2" > "$work/zlib"
  awk '{ print $1 }' "$work/zlib" >> "$work/t_$1"
}
. "$here/measure.sh"

# The one-core case runs where taskset can hold a command to one core, and
# the folder's and the Chinese text's on three where it can hold one to
# three: the first of the cores this run may use, and the first three.
core_mb=$((mb < 60 ? mb : 60))
awk -v want=$((core_mb * 1024 * 1024)) -f "$here/c_text.awk" > "$work/big60.c"
awk -v want=$((cjk_mb * 1024 * 1024)) -f "$here/cjk_text.awk" > "$work/cjk.txt"
awk -v want=$((cjk_mb * 1024 * 1024)) -f "$here/c_text.awk" > "$work/ascii.c"
awk -v want=$((shaped_mb * 1024 * 1024)) -f "$here/shaped_text.awk" > "$work/shaped.txt"
awk -v want=$((shaped_mb * 1024 * 1024)) -v latin=1 -f "$here/shaped_text.awk" \
  > "$work/latin.txt"
awk -v want=$((shaped_mb * 1024 * 1024 / 10)) -f "$here/shaped_text.awk" \
  > "$work/shaped_small.txt"
one_core=()
core=$(allowed_cores 1)
if [ -n "$core" ] && taskset -c "$core" true 2>/dev/null; then
  one_core=(taskset -c "$core")
fi
three_cores=()
cores=$(allowed_cores 3)
share=1
if [ -n "$cores" ] && taskset -c "$cores" true 2>/dev/null; then
  three_cores=(taskset -c "$cores")
  share=$(echo "$cores" | awk -F, '{ print NF }')
fi

commands=(listing pdf pdf_2up zlib cjk ascii shaped latin)
if ((${#one_core[@]} > 0)); then commands+=(core_listing core_pdf core_zlib); fi
run() {
  case $1 in
    listing) timed "$1" "${three_cores[@]}" "$vellix" "${names[@]}" ;;
    pdf) timed "$1" "${three_cores[@]}" "$vellix" --pdf "${names[@]}" ;;
    pdf_2up)
      timed "$1" "${three_cores[@]}" "$vellix" --pdf --2up "${names[@]}" ;;
    zlib) zlib_cores=("${three_cores[@]}") && zlib_timed "$1" "$work/folder.pdf" ;;
    cjk) timed "$1" "${three_cores[@]}" "$vellix" --pdf "$work/cjk.txt" ;;
    ascii) timed "$1" "${three_cores[@]}" "$vellix" --pdf "$work/ascii.c" ;;
    shaped) timed "$1" "${three_cores[@]}" "$vellix" --pdf "$work/shaped.txt" ;;
    latin) timed "$1" "${three_cores[@]}" "$vellix" --pdf "$work/latin.txt" ;;
    core_listing) timed "$1" "${one_core[@]}" "$vellix" "$work/big60.c" ;;
    core_pdf) timed "$1" "${one_core[@]}" "$vellix" --pdf "$work/big60.c" ;;
    core_zlib) zlib_cores=("${one_core[@]}") && zlib_timed "$1" "$work/big60.pdf" ;;
  esac
}
# The PDFs whose streams zlib is timed on, made once.
(cd "$folder" && "$vellix" --pdf "${names[@]}" > "$work/folder.pdf" 2> /dev/null)
"$vellix" --pdf "$work/big60.c" > "$work/big60.pdf"
"$deflate_limit" "$work/folder.pdf" > "$work/zlib_folder"
run_rounds "$rounds"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
awk -v want=$((1024 * 1024)) -f "$here/c_text.awk" > "$work/small.c"
awk -v want=$((mb * 1024 * 1024)) -f "$here/c_text.awk" > "$work/big.c"
small_kib=$(peak "$vellix" --pdf "$work/small.c")
big_kib=$(peak "$vellix" --pdf "$work/big.c")
small_2up_kib=$(peak "$vellix" --pdf --2up "$work/small.c")
big_2up_kib=$(peak "$vellix" --pdf --2up "$work/big.c")
cjk_kib=$(peak "${three_cores[@]}" "$vellix" --pdf "$work/cjk.txt")
shaped_small_kib=$(peak "$vellix" --pdf "$work/shaped_small.txt")
shaped_kib=$(peak "$vellix" --pdf "$work/shaped.txt")
folder_listing_kib=$(cd "$folder" && peak "${three_cores[@]}" "$vellix" "${names[@]}")
folder_pdf_kib=$(cd "$folder" &&
  peak "${three_cores[@]}" "$vellix" --pdf "${names[@]}")

# The processor time of the folder's PDF outside zlib's share, and its wall
# time against the processor time spread over the cores, each round.
paste "$work/t_pdf_cpu" "$work/t_zlib" | awk '{ printf "%.6f\n", $1 - $2 }' \
  > "$work/t_outside"
awk -v n="$share" '{ printf "%.6f\n", $1 / n }' "$work/t_pdf_cpu" > "$work/t_spread"
if ((${#one_core[@]} > 0)); then add_times core_listing core_zlib core_bound; fi

tl=$(median listing); tp=$(median pdf)
printf 'bench: medians of %d rounds, seconds\n' "$rounds"
printf '  %d files under %s, %d bytes' "${#names[@]}" "$folder" "$input_bytes"
if ((left_out > 0)); then printf ' (%d more left out: ARG_MAX)' "$left_out"; fi
if ((${#three_cores[@]} > 0)); then
  printf ', on cores %s\n' "$cores"
else
  printf ', on every core (no taskset for three)\n'
fi
printf '    listing %.3f (%d bytes)   PDF %.3f (%d bytes, %d messages)\n' \
  "$tl" "$(cat "$work/bytes_listing")" "$tp" "$(cat "$work/bytes_pdf")" \
  "$(wc -l < "$work/err_pdf")"
printf '    processor time (every thread): listing %.3f, PDF %.3f, of it zlib level 1 %.3f\n' \
  "$(median listing_cpu)" "$(median pdf_cpu)" "$(median zlib)"
read -r _ streams plain packed < "$work/zlib_folder"
printf '    (zlib on the PDF'"'"'s %d streams: %d bytes to %d)\n' "$streams" "$plain" "$packed"
printf '  %d MB of Chinese against %d MB of C, PDF: %.3f against %.3f (%d messages)\n' \
  "$cjk_mb" "$cjk_mb" "$(median cjk)" "$(median ascii)" "$(wc -l < "$work/err_cjk")"
printf '  peak memory of the PDF: 1 MB file %d KiB, %d MB file %d KiB, %d MB of Chinese %d KiB\n' \
  "$small_kib" "$mb" "$big_kib" "$cjk_mb" "$cjk_kib"
printf '  two pages a sheet: the folder %.3f (%d bytes), peak memory 1 MB file %d KiB, %d MB file %d KiB\n' \
  "$(median pdf_2up)" "$(cat "$work/bytes_pdf_2up")" "$small_2up_kib" "$mb" "$big_2up_kib"
printf '  %d MB of Arabic, Hebrew and Devanagari against the same lines in Latin, PDF: %.3f against %.3f; peak memory %d KiB, a tenth as much %d KiB\n' \
  "$shaped_mb" "$(median shaped)" "$(median latin)" "$shaped_kib" "$shaped_small_kib"
printf '  under %s, not goals: peak memory listing %d KiB, PDF %d KiB\n' \
  "$folder" "$folder_listing_kib" "$folder_pdf_kib"
if ((${#one_core[@]} > 0)); then
  printf '  %d MB file on core %s: listing %.3f   PDF %.3f   zlib level 1 on its streams %.3f\n' \
    "$core_mb" "$core" "$(median core_listing)" "$(median core_pdf)" "$(median core_zlib)"
else
  printf '  %d MB file on one core: not timed (no taskset)\n' "$core_mb"
fi
printf 'bench: not goals\n'
r=$(round_ratios pdf listing)
printf '  %-34s %8s %s\n' "PDF / listing, same files" "$(ratio_median "$r")" "${r#* }"
if ((${#one_core[@]} > 0)); then
  r=$(round_ratios core_pdf core_listing)
  printf '  %-34s %8s %s\n' "PDF / listing, $core_mb MB, one core" "$(ratio_median "$r")" "${r#* }"
fi
r=$(round_ratios shaped latin)
printf '  %-34s %8s %s\n' "PDF shaped / same lines in Latin" "$(ratio_median "$r")" "${r#* }"
printf 'bench: goals\n'
r=$(round_ratios pdf spread)
goal "PDF wall / (processor / $share)" "$(ratio_median "$r")" 1.04 "${r#* }"
outside=$(awk -v t="$(median outside)" 'BEGIN { printf "%.3f", t }')
if [ "$folder" = /usr/include ]; then
  goal "PDF processor time outside zlib, s" "$outside" 0.43
else
  printf '  %-34s %8s (a goal for /usr/include only)\n' \
    "PDF processor time outside zlib, s" "$outside"
fi
if ((${#one_core[@]} > 0)); then
  r=$(round_ratios core_pdf core_bound)
  goal "one core: PDF / (listing + zlib)" "$(ratio_median "$r")" 1.04 "${r#* }"
fi
r=$(round_ratios cjk ascii)
goal "PDF of Chinese / of C, same bytes" "$(ratio_median "$r")" 3 "${r#* }"
goal "PDF peak memory, Chinese, KiB" "$cjk_kib" 20480
r=$(round_ratios pdf_2up pdf)
goal "PDF two up / one up, same files" "$(ratio_median "$r")" 1.1 "${r#* }"
goal "PDF peak memory growth, KiB" $((big_kib - small_kib)) 1024
goal "two-up PDF peak memory growth, KiB" $((big_2up_kib - small_2up_kib)) 1024
goal "shaped PDF peak memory growth, KiB" $((shaped_kib - shaped_small_kib)) 1024

end_with_verdict
