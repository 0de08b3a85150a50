# Writes about `want` bytes of Chinese-like text in UTF-8: lines of 10 to 38
# ideographs drawn from the 3,500 that begin the block (about the number
# that everyday Chinese uses), with the full-width comma and full stop, and
# now and then an empty line. The same text every time, whatever awk's
# locale, since each character is written as its three bytes.
#   awk -v want=BYTES -f bench/cjk_text.awk > FILE
function put(cp) {
  printf "%c%c%c", 224 + int(cp / 4096), 128 + int(cp / 64) % 64, 128 + cp % 64
  n += 3
}
BEGIN {
  srand(11); n = 0
  while (n < want) {
    len = 10 + int(rand() * 29)
    for (k = 0; k < len; k++) {
      if (k > 0 && k % 9 == 0) put(65292)  # U+FF0C
      else put(19968 + int(rand() * 3500))  # U+4E00 and on
    }
    put(12290)  # U+3002
    printf "\n"; n++
    if (rand() < 0.1) { printf "\n"; n++ }
  }
}
