#!/usr/bin/env bash
# Cross-builds vellix.exe and its tests for Windows, runs them under wine in
# a private, temporary wine prefix, and checks that vellix.exe lists the
# -60 *.c example byte for byte as the Linux build does.
# Then checks that both builds write the same PDF bytes given the same font,
# paper and SOURCE_DATE_EPOCH, also for files named in every script, and that
# the Windows build takes its default paper from the user's locale.
# The Windows tests run twice: in the Western code page (1252) and in the
# Japanese one (932), whose characters may end in a 0x5C byte. Wine takes
# the code page from the locale it starts in, and names files through it,
# so the Japanese locale is made in a private folder (LOCPATH).
# Installs Debian's MinGW-w64 compiler, its zlib, wine, the font,
# poppler-utils and the locale sources first when they are missing.
# Usage: tests/win32/run_wine_tests.sh [LINUX_BINARY] [WINDOWS_BUILD_DIR]
#   (defaults build/vellix and build-win). Both folders are built in place,
#   never removed: a clean build is the caller's choice.
set -eEuo pipefail
# A failing command says where it failed.
trap 'echo "run_wine_tests: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")/../.."
root=$PWD
linux_vellix=${1:-build/vellix}
win=${2:-build-win}

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

# The cross compiler, wine and the locales are in the list's ci section,
# the fonts and poppler's tools that the comparisons use in its tests.
bash "$root/tools/install_missing.sh" tests ci

work=$(mktemp -d)
export WINEPREFIX=$work/wineprefix
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and asking for them would stall.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

t=$(now)
cmake -B "$win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DVELLIX_WERROR=ON >/dev/null
cmake --build "$win" -j "$(nproc)"
echo "windows: cross build in $(since "$t")"

# The Windows-only files pass the same clang-tidy checks as the rest: the
# Linux lint has no compile commands for them. clang reads the MinGW-w64
# headers, but its own in place of GCC's intrinsics.
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -n "$tidy" ]; then
  t=$(now)
  mapfile -t includes < <(echo | x86_64-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 |
    sed -n '/search starts here:/,/End of search list/s/^ //p' |
    grep -v -E '/12-posix/include$|include-fixed' | sed 's/^/--extra-arg=-isystem/')
  mapfile -t units < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$win/compile_commands.json" |
    grep -E "^$root/(src|tests)/.*win32" | LC_ALL=C sort -u)
  status=0
  printf '%s\0' "${units[@]}" |
    xargs -0 -n 2 -P "$(nproc)" "$tidy" -p "$win" --quiet \
      --extra-arg=--target=x86_64-w64-mingw32 \
      --extra-arg=-Wno-unknown-warning-option "${includes[@]}" \
      >"$work/tidy.log" 2>&1 || status=$?
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' \
    "$work/tidy.log" || true
  if [ "$status" -ne 0 ]; then
    echo "windows: clang-tidy found problems" >&2
    exit 1
  fi
  echo "windows: clang-tidy over ${#units[@]} files in $(since "$t")"
fi

t=$(now)
wine wineboot --init >/dev/null 2>&1
# The Windows fonts folder gets a Courier New, so that the font discovery
# finds one: DejaVu Sans Mono under that name.
cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf \
  "$WINEPREFIX/drive_c/windows/Fonts/cour.ttf"
# Fallback fonts under the names of two of the Windows fonts it tries for
# what the main font lacks: a CJK font and a symbol font.
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc \
  "$WINEPREFIX/drive_c/windows/Fonts/msgothic.ttc"
cp /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf \
  "$WINEPREFIX/drive_c/windows/Fonts/seguisym.ttf"
echo "windows: wine prefix made in $(since "$t")"

export LOCPATH=$work/locales
mkdir -p "$LOCPATH"
for locale in en_US ja_JP; do
  localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8"
done
for locale in en_US.UTF-8:1252 ja_JP.UTF-8:932; do
  t=$(now)
  LC_ALL=${locale%%:*} ctest --test-dir "$win" --output-on-failure -j "$(nproc)"
  echo "windows: tests under wine in code page ${locale#*:} in $(since "$t")"
done

# The overview's example on both builds, in one folder.
if [ ! -x "$linux_vellix" ]; then
  linux_build=$(dirname "$linux_vellix")
  cmake -B "$linux_build" >/dev/null
  cmake --build "$linux_build" -j "$(nproc)" --target vellix
fi
linux_vellix=$(cd "$(dirname "$linux_vellix")" && pwd)/$(basename "$linux_vellix")
win_dir=$(cd "$win" && pwd)
example=$work/example
mkdir -p "$example"
for i in $(seq 1 130); do echo "A.C line $i"; done >"$example/A.C"
for i in $(seq 1 10); do echo "B.C line $i"; done >"$example/B.C"
hex() { printf %s "$1" | od -An -v -tx1 | tr -d ' \n'; }
cd "$example"
linux_status=0
"$linux_vellix" -60 '*.C' >"$work/linux.out" 2>"$work/linux.err" || linux_status=$?
windows_status=0
wine "$win_dir/vellix_launch.exe" "$win_dir/vellix.exe" \
  "$(hex 'vellix -60 *.c')" >"$work/windows.out" 2>"$work/windows.err" ||
  windows_status=$?
cd "$root"
if cmp -s "$work/linux.out" "$work/windows.out" &&
  cmp -s "$work/linux.err" "$work/windows.err" &&
  [ "$linux_status" = "$windows_status" ] && [ "$linux_status" = 0 ] &&
  [ -s "$work/linux.out" ]; then
  echo "windows: the -60 *.c listing matches the Linux build's," \
    "$(wc -c <"$work/windows.out") bytes"
else
  echo "windows: the -60 *.c listing differs from the Linux build's" \
    "(status $windows_status, Linux $linux_status)" >&2
  cmp "$work/linux.out" "$work/windows.out" >&2 || true
  cat "$work/windows.err" >&2
  exit 1
fi

# The PDF of one listing on both builds, on each paper: a long file, UTF-8,
# a tab, a form feed, a byte that is not UTF-8, Chinese and an emoji that
# the main font lacks and a character no font has (reported on standard
# error), with the font copied beside them so that both name it alike.
# Windows finds the fallback fonts in its fonts folder; Linux is given the
# same ones, in the same order, as further fonts.
pdf_dir=$work/pdf
mkdir -p "$pdf_dir"
cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$pdf_dir/mono.ttf"
for i in $(seq 1 130); do echo "long.c line $i"; done >"$pdf_dir/long.c"
printf 'caf\303\251 \342\202\254 \316\273\n\tafter a tab\n\fafter a form feed\n' \
  >"$pdf_dir/mixed.c"
printf 'bad \377 byte\nsmile \360\237\230\200 here\n\344\270\255\346\226\207 \356\200\200\n' \
  >"$pdf_dir/odd.c"
# Enough glyphs that codes of two bytes (past 223 glyphs of the main font)
# and of three (past 8,159 of the ideographs' font) are given.
/usr/bin/python3 -c '
import sys
for first, count in ((0x100, 128), (0x2500, 128), (0x4E00, 8300)):
    for at in range(first, first + count, 40):
        line = "".join(map(chr, range(at, min(at + 40, first + count)))) + "\n"
        sys.stdout.buffer.write(line.encode())
' >"$pdf_dir/glyphs.c"
linux_fallbacks=(--font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  --font=/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf)
export SOURCE_DATE_EPOCH=1700000000
unset PAPERSIZE
pdf_size() { pdfinfo "$1" | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p'; }
for paper in letter a4; do
  cd "$pdf_dir"
  # Both expand the pattern themselves, in byte order.
  linux_status=0
  "$linux_vellix" --pdf --font=mono.ttf "${linux_fallbacks[@]}" \
    "--paper=$paper" '*.c' \
    >"$work/linux.pdf" 2>"$work/linux.err" || linux_status=$?
  windows_status=0
  wine "$win_dir/vellix_launch.exe" "$win_dir/vellix.exe" \
    "$(hex "vellix --pdf --font=mono.ttf --paper=$paper *.c")" \
    >"$work/windows.pdf" 2>"$work/windows.err" || windows_status=$?
  cd "$root"
  if [ "$paper" = a4 ]; then
    want_size="595.28 x 841.89"
  else
    want_size="612 x 792"
  fi
  if cmp -s "$work/linux.pdf" "$work/windows.pdf" &&
    cmp -s "$work/linux.err" "$work/windows.err" &&
    [ "$linux_status" = "$windows_status" ] && [ "$linux_status" = 0 ] &&
    [ "$(pdf_size "$work/windows.pdf")" = "$want_size" ]; then
    echo "windows: the $paper PDF matches the Linux build's," \
      "$(wc -c <"$work/windows.pdf") bytes"
  else
    echo "windows: the $paper PDF differs from the Linux build's" \
      "(status $windows_status, Linux $linux_status, sheets of" \
      "$(pdf_size "$work/windows.pdf") points)" >&2
    cmp "$work/linux.pdf" "$work/windows.pdf" >&2 || true
    diff "$work/linux.err" "$work/windows.err" >&2 || true
    exit 1
  fi
done

# Files named in every script, listed as a PDF by a pattern in both code
# pages with a font whose name is Cyrillic too, and the same fallback fonts
# for the ideographs and the emoji: the same bytes as the Linux build's,
# every name whole in the text.
names_dir=$work/names
mkdir -p "$names_dir"
cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$names_dir/шрифт.ttf"
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$names_dir/cjk.ttc"
cp /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf "$names_dir/emoji.ttf"
names=(abc.c café.c жук.c 日本.c 表.c 😀.c)
for name in "${names[@]}"; do printf 'in %s\n' "$name" >"$names_dir/$name"; done
cd "$names_dir"
"$linux_vellix" --pdf --font=шрифт.ttf --font=cjk.ttc --font=emoji.ttf \
  --paper=letter '*.c' \
  >"$work/linux.pdf" 2>"$work/linux.err"
for locale in en_US.UTF-8 ja_JP.UTF-8; do
  windows_status=0
  LC_ALL=$locale wine "$win_dir/vellix_launch.exe" "$win_dir/vellix.exe" \
    "$(hex 'vellix --pdf --font=шрифт.ttf --font=cjk.ttc --font=emoji.ttf --paper=letter *.c')" \
    >"$work/windows.pdf" 2>"$work/windows.err" || windows_status=$?
  want_text=$(pdftotext "$work/linux.pdf" - 2>/dev/null)
  got_text=$(pdftotext "$work/windows.pdf" - 2>/dev/null || true)
  missing=()
  for name in "${names[@]}"; do
    [ "$(grep -c -F "$name" <<<"$got_text")" -ge 3 ] || missing+=("$name")
  done
  if [ "$windows_status" != 0 ] || ! cmp -s "$work/linux.err" "$work/windows.err" ||
    ! cmp -s "$work/linux.pdf" "$work/windows.pdf" ||
    [ "$want_text" != "$got_text" ] || [ ${#missing[@]} -ne 0 ]; then
    echo "windows: in the locale $locale the PDF of names in every script" \
      "differs from the Linux build's (status $windows_status; names not" \
      "shown: ${missing[*]})" >&2
    diff "$work/linux.err" "$work/windows.err" >&2 || true
    cmp "$work/linux.pdf" "$work/windows.pdf" >&2 || true
    exit 1
  fi
  echo "windows: in the locale $locale the PDF of ${#names[@]} names in" \
    "every script matches the Linux build's, $(wc -c <"$work/windows.pdf") bytes"
done
cd "$root"

# Rows to be ordered and shaped, with the same fonts on both builds: the
# words pdftotext reads (in display order) and their boxes are Linux's, to
# a hundredth of a point. The glyphs may differ where Uniscribe shapes
# otherwise than HarfBuzz (Thai SARA AM, Hangul jamo, marks that
# HarfBuzz composes); the cells may not.
shaped_dir=$work/shaped
mkdir -p "$shaped_dir"
fonts=/usr/share/fonts/truetype
cp "$fonts/dejavu/DejaVuSansMono.ttf" "$shaped_dir/mono.ttf"
cp "$fonts/kacst-one/KacstOne.ttf" "$shaped_dir/arabic.ttf"
cp "$fonts/dejavu/DejaVuSans.ttf" "$shaped_dir/sans.ttf"
cp "$fonts/lohit-devanagari/Lohit-Devanagari.ttf" "$shaped_dir/deva.ttf"
cp "$fonts/tlwg/TlwgMono.ttf" "$shaped_dir/thai.ttf"
printf '%s\n' 'plain ASCII line' 'Hello (שלום) 123 עולם.' 'שָׁלוֹם עוֹלָם' \
  'مرحبا بالعالم لا' 'a [b] (אב) {ג} 1.5 د' 'नमस्ते दुनिया क्षत्रिय' \
  'สวัสดีครับ น้ำ' 'x = "عربي" + 42; // עברית' \
  "$(printf 'A\314\212 O\314\213 o\314\233 u\314\233 e\314\201\314\243')" \
  >"$shaped_dir/shaped.c"
shaped_fonts="--font=mono.ttf --font=arabic.ttf --font=sans.ttf --font=deva.ttf --font=thai.ttf"
cd "$shaped_dir"
# shellcheck disable=SC2086
"$linux_vellix" --pdf $shaped_fonts --paper=a4 shaped.c >"$work/linux.pdf"
windows_status=0
wine "$win_dir/vellix_launch.exe" "$win_dir/vellix.exe" \
  "$(hex "vellix --pdf $shaped_fonts --paper=a4 shaped.c")" \
  >"$work/windows.pdf" 2>"$work/windows.err" || windows_status=$?
cd "$root"
words() {
  pdftotext -bbox "$1" - | sed -n 's/.*<word xMin="\([0-9.]*\)" yMin="\([0-9.]*\)" xMax="\([0-9.]*\)" yMax="\([0-9.]*\)">\(.*\)<\/word>.*/\1 \2 \3 \4 \5/p' |
    awk '{ printf "%.2f %.2f %.2f %.2f", $1, $2, $3, $4; $1 = $2 = $3 = $4 = ""; print }'
}
if [ "$windows_status" != 0 ] || ! qpdf --check "$work/windows.pdf" >/dev/null ||
  ! diff <(words "$work/linux.pdf") <(words "$work/windows.pdf") >&2; then
  echo "windows: the shaped rows' words or boxes differ from the Linux build's" \
    "(status $windows_status)" >&2
  cat "$work/windows.err" >&2
  exit 1
fi
echo "windows: the shaped rows read as the Linux build's," \
  "$(words "$work/windows.pdf" | wc -l) words in the same boxes"

# Fonts whose layout tables are hostile, as the Linux check makes them:
# Wine's Uniscribe, too, ends each run with a whole PDF. The check names
# its files by Linux paths, which wine reaches as drive Z:.
cat >"$work/vellix_under_wine" <<EOF
#!/usr/bin/env bash
args=()
for a in "\$@"; do
  case "\$a" in
    --font=/*) args+=("--font=Z:\${a#--font=}") ;;
    /*) args+=("Z:\$a") ;;
    *) args+=("\$a") ;;
  esac
done
exec wine "$win_dir/vellix.exe" "\${args[@]}"
EOF
chmod +x "$work/vellix_under_wine"
t=$(now)
if ! /usr/bin/python3 "$root/tests/pdf/check_hostile_layout.py" \
  "$work/vellix_under_wine" "$fonts/dejavu/DejaVuSansMono.ttf" >"$work/hostile.log"; then
  cat "$work/hostile.log" >&2
  echo "windows: the rows of a font with hostile layout tables failed" >&2
  exit 1
fi
echo "windows: $(grep -c 'passed over' "$work/hostile.log") hostile layout tables" \
  "passed over in $(since "$t")"

# Without --paper or PAPERSIZE, the paper of the user's locale: wine takes
# the locale from LC_ALL.
for locale in en_US.UTF-8:"612 x 792" de_DE.UTF-8:"595.28 x 841.89"; do
  cd "$pdf_dir"
  LC_ALL=${locale%%:*} wine "$win_dir/vellix.exe" --pdf --font=mono.ttf long.c \
    >"$work/locale.pdf" 2>"$work/locale.err" ||
    { cat "$work/locale.err" >&2; exit 1; }
  cd "$root"
  got=$(pdf_size "$work/locale.pdf")
  if [ "$got" != "${locale#*:}" ]; then
    echo "windows: in the locale ${locale%%:*} the sheets are $got points," \
      "not ${locale#*:}" >&2
    exit 1
  fi
  echo "windows: in the locale ${locale%%:*} the paper is $got points"
done
