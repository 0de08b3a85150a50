#!/usr/bin/env python3
"""Writes src/text/cell_width_table.h, the cells each character takes on a
sheet, from Unicode's own data (Debian's unicode-data package):

  zero       Default_Ignorable_Code_Point (DerivedCoreProperties.txt) but the
             soft hyphen, which terminals show, and the Hangul fillers,
             which stand for a missing jamo; and every other format
             character (General_Category Cf) but the prepended marks
             (Prepended_Concatenation_Mark, PropList.txt), which are drawn
             before the digits they go with: not drawn, no cell
  combining  General_Category Mn or Me (UnicodeData.txt), and the Hangul
             vowel and final jamo: drawn on the cell before, no cell
  wide       East_Asian_Width W or F (EastAsianWidth.txt, with the defaults
             its header gives for unlisted code points), or
             Emoji_Presentation (emoji-data.txt) but the regional
             indicators, one cell each so that a flag takes two; and the
             circled numbers on black squares and the Yijing hexagrams,
             which glibc counts wide: two cells

Every other character takes one cell. The first kind that applies wins.
These are the cells glibc's wcwidth gives, which terminals follow; the
test beside the table lists where the two differ and why.

Usage: make_cell_widths.py [--check] [UNICODE_DIR [OUT]]
With --check, fails when OUT differs from what the data gives.
"""
import os

from unicode_table import ranges, runs_header, runs_of, write_or_check

SOFT_HYPHEN = 0xAD
# The Hangul fillers: a syllable's missing first jamo (two cells, as the
# jamo it stands for), the compatibility filler and its halfwidth form.
HANGUL_FILLERS = {0x115F, 0x3164, 0xFFA0}
REGIONAL_INDICATORS = (0x1F1E6, 0x1F1FF)
# East_Asian_Width A and N, but wide in glibc: U+3248..U+324F CIRCLED
# NUMBER TEN ON BLACK SQUARE.., U+4DC0..U+4DFF HEXAGRAM FOR THE CREATIVE
# HEAVEN.., drawn as wide as the ideographs beside them.
WIDE_BY_GLIBC = [(0x3248, 0x324F), (0x4DC0, 0x4DFF)]
# Conjoining jamo that join the syllable before them.
HANGUL_JOINING = [(0x1160, 0x11FF), (0xD7B0, 0xD7FF)]
# EastAsianWidth.txt: "The unassigned code points in the following blocks
# default to W", and all of planes 2 and 3.
WIDE_DEFAULTS = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                 (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]
LAST = 0x10FFFF


def ranges_with(path, accept):
    """(first, last) of every line of a property file whose value `accept`s."""
    return [(first, last) for first, last, _ in ranges(path, accept)]


def general_category_ranges(path, categories):
    out = []
    first = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            code, name, category = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                first = code
                continue
            start = first if name.endswith(", Last>") else code
            first = None
            if category in categories:
                out.append((start, code))
    return out


def table(unicode_dir):
    kind = {}
    version = "?"
    with open(os.path.join(unicode_dir, "EastAsianWidth.txt"),
              encoding="utf-8") as f:
        version = f.readline().strip("# \n").replace("EastAsianWidth-", "")
        version = version.replace(".txt", "")

    def mark(ranges, name):
        for first, last in ranges:
            for c in range(first, last + 1):
                kind.setdefault(c, name)

    zero = ranges_with(
        os.path.join(unicode_dir, "DerivedCoreProperties.txt"),
        lambda v: v == "Default_Ignorable_Code_Point")
    shown = HANGUL_FILLERS | {SOFT_HYPHEN}
    prepended = set()
    for a, b in ranges_with(os.path.join(unicode_dir, "PropList.txt"),
                            lambda v: v == "Prepended_Concatenation_Mark"):
        prepended.update(range(a, b + 1))
    formats = general_category_ranges(
        os.path.join(unicode_dir, "UnicodeData.txt"), {"Cf"})
    mark([(c, c) for a, b in zero + formats for c in range(a, b + 1)
          if c not in shown and c not in prepended], "kZero")
    mark(general_category_ranges(os.path.join(unicode_dir, "UnicodeData.txt"),
                                 {"Mn", "Me"}) + HANGUL_JOINING, "kCombining")
    east_asian = os.path.join(unicode_dir, "EastAsianWidth.txt")
    listed = ranges_with(east_asian, lambda v: True)
    listed_set = set()
    for a, b in listed:
        listed_set.update(range(a, b + 1))
    mark(ranges_with(east_asian, lambda v: v in ("W", "F")), "kWide")
    mark([(c, c) for a, b in WIDE_DEFAULTS for c in range(a, b + 1)
          if c not in listed_set], "kWide")
    mark(WIDE_BY_GLIBC, "kWide")
    first_ri, last_ri = REGIONAL_INDICATORS
    mark([(c, c) for a, b in ranges_with(
        os.path.join(unicode_dir, "emoji", "emoji-data.txt"),
        lambda v: v == "Emoji_Presentation") for c in range(a, b + 1)
          if not first_ri <= c <= last_ri], "kWide")

    runs = runs_of(kind)
    return runs_header(
        [
            "Made by tools/make_cell_widths.py from the Unicode " + version,
            "data; not to be edited. The characters that take other than one",
            "cell, in ascending runs.",
        ],
        "text/cell_width.h",
        "kCellRuns",
        "CellRun",
        "CellKind",
        runs,
    )


write_or_check(table, "cell_width_table.h")
