#!/usr/bin/env python3
"""Writes src/text/word_class_table.h, which characters end a word and
which are symbols, from Unicode's General_Category (Debian's unicode-data
package, UnicodeData.txt):

  break   punctuation (P*), separators (Z*) and controls (Cc)
  symbol  symbols (S*): emoji, arrows, signs

Every other character (letters, marks, digits, format characters such as
the joiners) belongs to a word.

Usage: make_word_classes.py [--check] [UNICODE_DIR [OUT]]
With --check, fails when OUT differs from what the data gives.
"""
import os

from unicode_table import runs_header, runs_of, write_or_check


def classes(path):
    """Character to its class name, for those not in a word's letters."""
    kind = {}
    with open(path, encoding="utf-8") as f:
        first = None
        for line in f:
            fields = line.split(";")
            code = int(fields[0], 16)
            category = fields[2]
            name = fields[1]
            if category[0] in "PZ" or category == "Cc":
                value = "kBreak"
            elif category[0] == "S":
                value = "kSymbol"
            else:
                value = None
            if name.endswith(", First>"):
                first = code
                continue
            start = code
            if name.endswith(", Last>"):
                start = first
            if value:
                for c in range(start, code + 1):
                    kind[c] = value
    return kind


def table(unicode_dir):
    path = os.path.join(unicode_dir, "UnicodeData.txt")
    with open(os.path.join(unicode_dir, "DerivedAge.txt"),
              encoding="utf-8") as f:
        version = f.readline().strip("# \n").replace("DerivedAge-",
                                                       "").replace(".txt", "")
    kind = classes(path)
    runs = runs_of(kind)
    return runs_header(
        [
            "Made by tools/make_word_classes.py from the Unicode " + version,
            "data; not to be edited. The characters that are not a word's",
            "letters, in ascending runs.",
        ],
        "text/word_class.h",
        "kWordClassRuns",
        "WordClassRun",
        "WordClass",
        runs,
    )


write_or_check(table, "word_class_table.h")
