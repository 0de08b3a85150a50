# Writes about `want` bytes of C-like text: functions of short and long
# lines, blank lines, comments. The same text every time.
#   awk -v want=BYTES -f bench/c_text.awk > FILE
BEGIN {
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
}
