# Writes about `want` bytes of text in the scripts that are shaped and
# reordered: lines of eight words drawn from Arabic, Hebrew and Devanagari,
# a script a line in turn; with latin=1 the same lines with each word
# replaced by as many Latin letters as it has characters, the page a
# reader of Latin would see in its place. The same text every time,
# whatever awk's locale: the words are written as their bytes.
#   awk -v want=BYTES [-v latin=1] -f bench/shaped_text.awk > FILE
# words(s, list, sizes): the six words of script `s` and their lengths in
# characters.
function words(s, list, sizes,    w, l, k) {
  split(list, w, " "); split(sizes, l, " ")
  for (k = 1; k <= 6; k++) { word[s * 6 + k] = w[k]; size[s * 6 + k] = l[k] }
}
BEGIN {
  words(0, "مرحبا بالعالم كتاب مدرسة السلام عليكم", "5 7 4 5 6 5")
  words(1, "שלום עולם ספר בית ירושלים תודה", "4 4 3 3 7 4")
  words(2, "नमस्ते दुनिया किताब विद्यालय क्षत्रिय हिन्दी", "6 6 5 8 8 6")
  srand(17); n = 0; line = 0
  while (n < want) {
    s = line % 3
    for (k = 0; k < 8; k++) {
      w = s * 6 + 1 + int(rand() * 6)
      if (k > 0) { printf " "; n++ }
      if (latin) {
        for (c = 0; c < size[w]; c++) printf "%c", 97 + (w * 7 + c) % 26
        # As many bytes as the word it stands for, so both files end alike.
        n += length(word[w])
      } else {
        printf "%s", word[w]
        n += length(word[w])
      }
    }
    printf "\n"; n++; line++
  }
}
