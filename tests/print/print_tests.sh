#!/usr/bin/env bash
# Prints Vellix listings through a private CUPS scheduler, as the README's
# printing recipes do, and checks what reaches the paper: one sheet per
# listing page (counted in the PDF the queue makes), or for a raw job the
# listing's bytes unchanged.
# Usage: tests/print/print_tests.sh VELLIX CASE
# Exits 77 (skipped) where CUPS or poppler-utils are not installed, or 1
# instead when VELLIX_PRINT_TESTS=required.
set -euo pipefail
vellix=$(realpath "$1")
case_name=$2
# shellcheck source=tests/print/scheduler.sh
source "$(dirname "$0")/scheduler.sh"

# Two files to list: 130 lines of 80 columns and 10 short lines.
make_sources() {
  awk 'BEGIN { for (i = 1; i <= 130; i++) {
      s = sprintf("a.c line %d ", i)
      while (length(s) < 80) s = s "-"
      print s } }' >"$work/a.c"
  awk 'BEGIN { for (i = 1; i <= 10; i++) print "b.c line " i }' >"$work/b.c"
}

# The sheets a listing of a.c and b.c at page length LEN should take: the
# contents sheet and every page of both files.
listing_pages() {
  echo $((1 + (130 + $1 - 1) / $1 + (10 + $1 - 1) / $1))
}

# Lists a.c and b.c with the options given (run in $work, so the header
# names are short).
list() {
  (cd "$work" && "$vellix" "$@" a.c b.c)
}

# Prints `vellix VELLIX_ARGS | lp -d q LP_ARGS` and leaves the sheets in
# $work/q.out. Usage: print_listing "VELLIX_ARGS" LP_ARGS...
print_listing() {
  local vellix_args=$1 id
  shift
  rm -f "$work/q.out"
  # shellcheck disable=SC2086 # the options are words on purpose
  id=$(list $vellix_args | submit q "$@") ||
    fail "vellix $vellix_args | lp -d q $* failed"
  wait_job "$id"
}

# Checks that the last job gave SHEETS sheets of SIZE ("612 x 792").
expect_sheets() {
  local want=$1 size=$2 what=$3 got
  got=$(sheets "$work/q.out")
  [ "$got" = "$want" ] || fail "$what: $got sheets, not $want"
  [ "$(sheet_size "$work/q.out")" = "$size" ] ||
    fail "$what: sheets of $(sheet_size "$work/q.out") points, not $size"
  echo "ok: $what: $got sheets"
}

# Checks that the last job reached the paper as the bytes of FILE.
expect_bytes() {
  cmp "$1" "$work/q.out" || fail "$2: the printer got other bytes"
  echo "ok: $2: $(wc -c <"$1") bytes unchanged"
}

letter="612 x 792"
a4="595 x 842"

# A Letter sheet holds 60 lines of 80 columns: the default page length and
# -57 fit, one sheet a page; at -58 the line end after the last line spills
# onto a blank sheet.
case_letter() {
  print_listing ""
  expect_sheets "$(listing_pages 55)" "$letter" "Letter at the default -55"
  print_listing -57
  expect_sheets "$(listing_pages 57)" "$letter" "Letter at -57"
  print_listing -58
  expect_sheets $(($(listing_pages 58) + 2)) "$letter" \
    "Letter at -58 (a blank sheet after each of the two full pages)"
}

# An A4 sheet holds 64 lines but only 77 columns at 10 characters an inch:
# 80-column lines need -o cpi=12, and then -61 fits and -62 does not.
case_a4() {
  print_listing -61 -o media=A4 -o cpi=12
  expect_sheets "$(listing_pages 61)" "$a4" "A4 at -61, 12 cpi"
  print_listing -62 -o media=A4 -o cpi=12
  expect_sheets $(($(listing_pages 62) + 2)) "$a4" "A4 at -62, 12 cpi (overflows)"
  print_listing -61 -o media=A4
  expect_sheets $(($(listing_pages 61) + 2)) "$a4" \
    "A4 at -61, 10 cpi (80 columns wrap and overflow)"
}

# Four listing pages to a sheet, the contents page counting as one.
case_four_up() {
  print_listing "" -o number-up=4
  expect_sheets $((($(listing_pages 55) + 3) / 4)) "$letter" "4-up at the default -55"
}

# -o raw sends the listing unchanged, the set-up string in PRT with it, from
# a pipe and from a file saved earlier.
case_raw() {
  PRT='~E~(s16.66H' list -55 >"$work/listing.prn"
  [ "$(head -c 2 "$work/listing.prn" | od -An -tx1 | tr -d ' ')" = 1b45 ] ||
    fail "the listing does not start with the set-up string"
  PRT='~E~(s16.66H' print_listing -55 -o raw
  expect_bytes "$work/listing.prn" "PRT='~E~(s16.66H' piped to lp -o raw"
  list -57 >"$work/listing.prn"
  rm -f "$work/q.out"
  wait_job "$(submit q -o raw "$work/listing.prn")"
  expect_bytes "$work/listing.prn" "lp -o raw listing.prn"
}

# Without -o raw: a set-up string that starts with ESC E makes CUPS take the
# job as raw anyway; any other string is set as text with the listing, its
# escape characters lost.
case_prt_without_raw() {
  PRT='~E' list -57 >"$work/listing.prn"
  PRT='~E' print_listing -57
  expect_bytes "$work/listing.prn" "PRT='~E' piped to lp without -o raw"
  PRT='~(s16.66H' print_listing -57
  [ "$(head -c 5 "$work/q.out")" = "%PDF-" ] ||
    fail "PRT='~(s16.66H' without -o raw did not go through the text filter"
  echo "ok: PRT='~(s16.66H' without -o raw: set as text," \
    "$(sheets "$work/q.out") sheets"
}

# A listing saved to a file prints later like one piped to lp.
case_saved_file() {
  list -57 >"$work/listing.prn"
  rm -f "$work/q.out"
  wait_job "$(submit q "$work/listing.prn")"
  expect_sheets "$(listing_pages 57)" "$letter" "lp listing.prn"
}

# A PDF of the listing without a scheduler: cupsfilter makes Letter pages,
# and A4 ones when given a PPD (cups-filters' generic PDF printer).
case_pdf_file() {
  local ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
  [ -f "$ppd" ] || skip "no $ppd (Debian package cups-filters)"
  list -57 >"$work/listing.prn"
  /usr/sbin/cupsfilter -i text/plain -m application/pdf "$work/listing.prn" \
    >"$work/q.out" 2>"$work/cupsfilter.log" ||
    fail "cupsfilter failed: $(grep -v DEBUG "$work/cupsfilter.log")"
  expect_sheets "$(listing_pages 57)" "$letter" "cupsfilter, Letter at -57"
  list -61 >"$work/listing.prn"
  /usr/sbin/cupsfilter -p "$ppd" -o media=A4 -o cpi=12 -i text/plain -m application/pdf \
    "$work/listing.prn" >"$work/q.out" 2>"$work/cupsfilter.log" ||
    fail "cupsfilter -p failed: $(grep -v DEBUG "$work/cupsfilter.log")"
  expect_sheets "$(listing_pages 61)" "$a4" "cupsfilter -p, A4 at -61, 12 cpi"
}

# Files that CUPS's text filter would spread over extra sheets or cut short:
# 130 lines of 100 columns and more once tabs expand, a form feed inside a
# file, and a character beyond U+FFFF (after which the text filter drops the
# rest of the job), then a last file that must still reach the paper.
make_hard_sources() {
  awk 'BEGIN { for (i = 1; i <= 130; i++) {
      s = sprintf("\twide.c line %d", i)
      while (length(s) < 100) s = s " ="
      print s } }' >"$work/wide.c"
  printf 'before the form feed\n\fafter the form feed\n' >"$work/ff.c"
  printf 'one\nsmile \360\237\230\200 here\nthree\n' >"$work/emoji.c"
  printf 'the last file\n' >"$work/last.c"
}

# Prints `vellix --pdf VELLIX_ARGS hard sources | lp -d q LP_ARGS` and checks
# that the sheets are the contents sheet and one a listing page (3 for
# wide.c, 1 for each other file), of SIZE, with every file's text on them.
# Usage: print_pdf SIZE "VELLIX_ARGS" LP_ARGS...
print_pdf() {
  local size=$1 vellix_args=$2 id text
  shift 2
  make_hard_sources
  rm -f "$work/q.out"
  # shellcheck disable=SC2086 # the options are words on purpose
  id=$(cd "$work" && "$vellix" --pdf $vellix_args wide.c ff.c emoji.c last.c |
    submit q "$@") || fail "vellix --pdf $vellix_args | lp -d q $* failed"
  wait_job "$id"
  expect_sheets 7 "$size" "vellix --pdf $vellix_args | lp $*"
  text=$(pdftotext "$work/q.out" -) || fail "pdftotext could not read the sheets"
  local want
  for want in "wide.c line 130 =" "after the form feed" "three" "the last file"; do
    grep -q -F -- "$want" <<<"$text" || fail "\"$want\" is not on the sheets"
  done
  echo "ok: every file's text is on the sheets"
}

case_pdf_letter() {
  print_pdf "$letter" --paper=letter
}

case_pdf_a4() {
  print_pdf "$a4" --paper=a4 -o media=A4
}

# Two pages a sheet in the PDF itself, as the README's recipe prints it:
# the contents (a half) and a.c's three pages and b.c's one, two to each
# turned sheet, are three sheets, which the queue prints one to a sheet of
# its Letter paper, turned to fit: the words of the headers run up the
# sheet (a word's box is taller than it is wide). With --duplex the blank
# back after the contents is a sheet too, and b.c, which would begin on the
# back that holds a.c's page 3, begins on the next front: five sheets.
case_pdf_2up() {
  local id pdf=$work/two-up.pdf turned
  list --pdf --2up --paper=letter >"$pdf" || fail "vellix --pdf --2up failed"
  [ "$(sheets "$pdf")" = 3 ] || fail "the two-up PDF has $(sheets "$pdf") sheets, not 3"
  [ "$(sheet_size "$pdf")" = "792 x 612" ] || fail "the two-up PDF is not turned"
  rm -f "$work/q.out"
  id=$(submit q <"$pdf") || fail "lp -d q of the two-up PDF failed"
  wait_job "$id"
  expect_sheets 3 "$letter" "vellix --pdf --2up | lp"
  turned=$(pdftotext -f 2 -l 2 -bbox "$work/q.out" - | awk -F'"' '
    />Page</ { n++; if ($8 - $4 > $6 - $2) t++ } END { print t "/" n }')
  [ "$turned" = 2/2 ] || fail "the headers' Page of sheet 2 are not turned ($turned)"
  echo "ok: both headers of sheet 2 are turned on the paper"
  rm -f "$work/q.out"
  id=$(list --pdf --2up --duplex --paper=letter | submit q -o sides=two-sided-short-edge) ||
    fail "vellix --pdf --2up --duplex | lp failed"
  wait_job "$id"
  expect_sheets 5 "$letter" "vellix --pdf --2up --duplex | lp -o sides=two-sided-short-edge"
}

# A driverless queue, made as the README says (lpadmin -m everywhere): the
# scheduler asks the printer at the ipp:// address for what it can do and
# writes the queue's PPD from the answer. The printer here is the private
# scheduler's own queue q, shared and reached through its socket.
case_driverless() {
  local uri ppd=$work/cups/ppd/dl.ppd id _
  lpadmin -p q -o printer-is-shared=true || fail "lpadmin could not share q"
  uri="ipp://$(printf %s "$CUPS_SERVER" | sed 's|/|%2F|g')/printers/q"
  lpadmin -p dl -E -v "$uri" -m everywhere ||
    fail "lpadmin -p dl -E -v $uri -m everywhere was refused"
  # The PPD is written once the printer has answered.
  for _ in $(seq 1 200); do
    grep -q 'IPP Everywhere' "$ppd" 2>/dev/null && break
    sleep 0.05
  done
  grep -q 'IPP Everywhere' "$ppd" || fail "the scheduler made no IPP Everywhere PPD for dl"
  rm -f "$work/q.out"
  id=$(list | submit dl)
  wait_job "$id"
  # dl passes the job on to q as the next job.
  wait_job $((id + 1))
  expect_sheets "$(listing_pages 55)" "$letter" "a driverless queue at the default -55"
}

# What CUPS's text filter does to listings of real code, as the README says:
# a line wider than 80 columns after its tabs wraps, a form feed in a file
# ejects a sheet, a contents block longer than a sheet spans two, and a
# character beyond U+FFFF ends the whole job there, without an error.
case_text_limits() {
  local wide=$work/wide/w.c i
  mkdir "$work/wide"
  # 30 lines of 10 tabs and 3 letters: 83 columns each, wrapped onto 60.
  for i in $(seq 1 30); do printf '\t\t\t\t\t\t\t\t\t\tabc\n'; done >"$wide"
  print_dir_listing "$work/wide" -57
  expect_sheets 3 "$letter" "30 lines of 83 columns (a page of 62 lines)"
  mkdir "$work/ff"
  printf 'one\n\ftwo\n\fthree\n' >"$work/ff/f.c"
  print_dir_listing "$work/ff" -57
  expect_sheets 4 "$letter" "a file with two form feeds (two listing pages)"
  mkdir "$work/many"
  for i in $(seq 10 79); do echo x >"$work/many/f$i.c"; done
  print_dir_listing "$work/many" -57
  expect_sheets 72 "$letter" "70 files (71 listing pages, contents of 74 lines)"
  mkdir "$work/smile"
  printf 'one\nsmile \360\237\230\200\nthree\n' >"$work/smile/a.c"
  printf 'next\n' >"$work/smile/b.c"
  print_dir_listing "$work/smile" -57
  expect_sheets 2 "$letter" "U+1F600 in a.c (three listing pages; b.c lost)"
  [ "$(pdftotext -f 2 -l 2 "$work/q.out" - | grep -c "[^[:space:]]")" = 3 ] ||
    fail "U+1F600: the page of a.c does not end after its second line"
}

# Prints the listing `vellix ARGS '*.c'` made in FOLDER, with `lp -d q`.
print_dir_listing() {
  local folder=$1 id
  shift
  rm -f "$work/q.out"
  id=$(cd "$folder" && "$vellix" "$@" '*.c' | submit q) || fail "vellix $* in $folder failed"
  wait_job "$id"
}

# The README's plain-text recipes list docs/tally.c, which the text path
# prints whole (ASCII, at most 80 columns, no form feed): a sheet for every
# listing page, piped and from a saved file, on Letter at -57 and on A4 at
# -61 with 12 characters an inch.
case_readme_sample() {
  local top
  top=$(cd "$here/../.." && pwd)
  (cd "$top" && "$vellix" -57 docs/tally.c) >"$work/listing.prn"
  local pages
  pages=$(tr -cd '\f' <"$work/listing.prn" | wc -c)
  rm -f "$work/q.out"
  wait_job "$( (cd "$top" && "$vellix" -57 docs/tally.c) | submit q)"
  expect_sheets "$pages" "$letter" "vellix -57 docs/tally.c | lp"
  rm -f "$work/q.out"
  wait_job "$(submit q "$work/listing.prn")"
  expect_sheets "$pages" "$letter" "lp listing.prn of docs/tally.c at -57"
  rm -f "$work/q.out"
  wait_job "$( (cd "$top" && "$vellix" -61 docs/tally.c) | submit q -o media=A4 -o cpi=12)"
  expect_sheets "$pages" "$a4" "vellix -61 docs/tally.c | lp -o media=A4 -o cpi=12"
}

[ -x "$vellix" ] || fail "no command $vellix"
declare -F "case_$case_name" >/dev/null || fail "no print test $case_name"
make_work_folder
make_sources
if [ "$case_name" = pdf_file ]; then
  need_commands cupsfilter pdfinfo
else
  need_commands cupsd lp lpadmin pdfinfo
  start_scheduler
  add_queue q
fi
"case_$case_name"
