#!/usr/bin/env python3
"""Writes src/text/grapheme_break_table.h, what each character is to the
rules that join characters into the clusters a reader sees as one letter,
from Unicode's own data (Debian's unicode-data package):

  Grapheme_Cluster_Break  auxiliary/GraphemeBreakProperty.txt
  Extended_Pictographic   emoji/emoji-data.txt (Pictographic), which
                          joins emoji that a zero width joiner links

Every other character is Other and not pictographic.

Usage: make_grapheme_breaks.py [--check] [UNICODE_DIR [OUT]]
With --check, fails when OUT differs from what the data gives.
"""
import os
import sys

from unicode_table import ranges, runs_header, runs_of, write_or_check

KINDS = ["Other", "CR", "LF", "Control", "Extend", "ZWJ",
         "Regional_Indicator", "Prepend", "SpacingMark", "L", "V", "T", "LV",
         "LVT"]
NAMES = {"Other": "kOther", "CR": "kCR", "LF": "kLF", "Control": "kControl",
         "Extend": "kExtend", "ZWJ": "kZwj", "Regional_Indicator": "kRegional",
         "Prepend": "kPrepend", "SpacingMark": "kSpacingMark", "L": "kL",
         "V": "kV", "T": "kT", "LV": "kLV", "LVT": "kLVT"}


def table(unicode_dir):
    prop_path = os.path.join(unicode_dir, "auxiliary",
                             "GraphemeBreakProperty.txt")
    with open(prop_path, encoding="utf-8") as f:
        version = f.readline().strip("# \n").replace("GraphemeBreakProperty-",
                                                      "").replace(".txt", "")
    kind = {}
    for first, last, value in ranges(prop_path, lambda v: v in KINDS):
        for c in range(first, last + 1):
            kind[c] = NAMES[value]
    pictographic = ranges(os.path.join(unicode_dir, "emoji", "emoji-data.txt"),
                          lambda v: v == "Extended_Pictographic")
    for first, last, _ in pictographic:
        for c in range(first, last + 1):
            # Every pictograph is Other to the break property, so one kind
            # holds both.
            if kind.setdefault(c, "kOther") != "kOther":
                sys.exit("U+%04X is pictographic and %s" % (c, kind[c]))
            kind[c] = "kPictographic"

    runs = runs_of(kind)
    return runs_header(
        [
            "Made by tools/make_grapheme_breaks.py from the Unicode " + version,
            "data; not to be edited. The characters that are not Other, in",
            "ascending runs.",
        ],
        "text/grapheme_clusters.h",
        "kClusterRuns",
        "ClusterRun",
        "ClusterKind",
        runs,
    )


write_or_check(table, "grapheme_break_table.h")
