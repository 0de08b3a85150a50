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
import sys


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
    runs = []
    for c in sorted(kind):
        k = kind[c]
        if runs and runs[-1][1] == c - 1 and runs[-1][2] == k:
            runs[-1][1] = c
        else:
            runs.append([c, c, k])
    lines = [
        "// Made by tools/make_word_classes.py from the Unicode " + version,
        "// data; not to be edited. The characters that are not a word's",
        "// letters, in ascending runs.",
        "#pragma once",
        "",
        '#include "text/word_class.h"',
        "",
        "namespace vellix {",
        "",
        "// clang-format off",
        "inline constexpr WordClassRun kWordClassRuns[] = {",
    ]
    for first, last, name in runs:
        lines.append("    {0x%04X, 0x%04X, WordClass::%s}," % (first, last, name))
    lines += ["};", "// clang-format on", "", "}  // namespace vellix", ""]
    return "\n".join(lines)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    here = os.path.dirname(os.path.abspath(__file__))
    unicode_dir = args[0] if args else "/usr/share/unicode"
    out = args[1] if len(args) > 1 else os.path.join(
        here, "..", "src", "text", "word_class_table.h")
    text = table(unicode_dir)
    if check:
        with open(out, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is not what %s gives; run %s" %
                         (out, unicode_dir, os.path.basename(__file__)))
        return
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


main()
