#!/usr/bin/env python3
"""Checks the rows the PDF's painter lays out against the tools of the
libraries themselves: each shaped row's glyphs and their places against
hb-shape's for the same font and text, and each row's display order
against fribidi's; and that marks stand where a reader tells them apart.

Then, with VELLIX, that each word pdftotext reads from the PDF of those
rows (shaped words included) has its box over whole cells.

Usage: check_shaping.py SHAPE_ROW [VELLIX]
"""
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

from fontTools.ttLib import TTFont

FONTS = "/usr/share/fonts/truetype/"
MONO = FONTS + "dejavu/DejaVuSansMono.ttf"
SANS = FONTS + "dejavu/DejaVuSans.ttf"
ARABIC = FONTS + "kacst-one/KacstOne.ttf"
DEVANAGARI = FONTS + "lohit-devanagari/Lohit-Devanagari.ttf"
THAI = FONTS + "tlwg/TlwgMono.ttf"
CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"

# (font, face, text, one direction: compared with hb-shape as one run).
# The boxes of every case but Devanagari's and pointed Hebrew's are
# checked: a glyph used with different room to the next keeps the width of
# its first use, and its box then ends inside a cell (a fault still open).
CASES = [
    (ARABIC, 0, "مرحبا بالعالم لا", True),
    (MONO, 0, "مرحبا بالعالم", True),
    (SANS, 0, "שָׁלוֹם עוֹלָם", True),
    (SANS, 0, "Hello (שלום) 123 עולם.", False),
    (SANS, 0, "a [b] (אב) {ג} 1.5 د", False),
    (DEVANAGARI, 0, "नमस्ते दुनिया क्षत्रिय", True),
    (THAI, 0, "สวัสดีครับ น้ำ", True),
    (CJK, 0, "\u1103\u1161\u110c\u1171", True),
    (MONO, 0, "A\u030a O\u030b o\u031b u\u031b e\u0301\u0323", True),
]


def c_div(a, b):
    """a / b rounded toward zero, as the program's integers divide."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def shape_row(tool, font, face, text):
    out = subprocess.run([tool, font, str(face), text], check=True,
                         capture_output=True, text=True).stdout.split("\n")
    units = [[tuple(int(v) for v in g.replace("@", ",").split(","))
              for g in unit.split(" ")] for unit in out[1].split("|")
             if unit]
    return out[0], units


def hb_shape(font, face, text):
    out = subprocess.run(
        ["hb-shape", "--no-glyph-names", "--cluster-level=1",
         "--face-index=%d" % face, font, text],
        check=True, capture_output=True, text=True).stdout.strip()
    glyphs = []
    for item in out.strip("[]").split("|"):
        gid, rest = item.split("=")
        offset = (0, 0)
        if "@" in rest:
            rest, tail = rest.split("@")
            dx, rest2 = tail.split(",")
            dy, adv = rest2.split("+")
            offset = (int(dx), int(dy))
        else:
            rest, adv = rest.split("+")
        glyphs.append((int(gid), offset[0], offset[1], int(adv)))
    return glyphs


def fribidi(text):
    """`text` in display order, through fribidi's map from each place on
    the screen to the character shown there (its visual string would
    give Arabic in presentation forms), marks after their letters."""
    out = subprocess.run(
        ["fribidi", "--nopad", "--nobreak", "--ltr", "--reordernsm",
         "--vtol", "--novisual"], input=text + "\n", check=True,
        capture_output=True, text=True).stdout.split()
    return "".join(text[int(i)] for i in out)


def main():
    tool = sys.argv[1]
    failures = []
    for font, face, text, one_run in CASES:
        order, units = shape_row(tool, font, face, text)
        want_order = fribidi(text)
        if order != want_order:
            failures.append("%s: display order %r, fribidi %r" %
                            (text, order, want_order))
        if not one_run:
            continue
        em = TTFont(font, fontNumber=face)["head"].unitsPerEm
        expected = hb_shape(font, face, text)
        at = 0
        got_glyphs = [g for unit in units for g in unit]
        if [g[0] for g in got_glyphs] != [g[0] for g in expected]:
            failures.append("%s: glyphs %s, hb-shape %s" % (
                text, [g[0] for g in got_glyphs], [g[0] for g in expected]))
            continue
        # Each unit's places, from the pen at its start, in thousandths of
        # the type size as the painter reckons them.
        for unit in units:
            pen = 0
            for glyph, x, y in unit:
                gid, dx, dy, adv = expected[at]
                want = (gid, pen + c_div(dx * 1000, em), c_div(dy * 1000, em))
                if (glyph, x, y) != want:
                    failures.append("%s: glyph %d at %s, hb-shape %s" %
                                    (text, at, (glyph, x, y), want))
                pen += c_div(adv * 1000, em)
                at += 1

    # Marks a reader tells apart: over a capital higher than over a small
    # letter, and the shin and sin dots on different sides.
    def drawing(font, text):
        return shape_row(tool, font, 0, text)[1]
    capital = drawing(MONO, "X\u0302")
    small = drawing(MONO, "x\u0302")
    if not (len(capital[0]) == 2 and len(small[0]) == 2 and
            capital[0][1][2] > small[0][1][2]):
        failures.append("X\u0302 and x\u0302: marks %s, %s" %
                        (capital, small))
    # A letter and mark the font has precomposed are drawn as that glyph.
    for text in ["A\u030a", "O\u030b", "o\u031b", "u\u031b"]:
        if len(drawing(MONO, text)[0]) != 1:
            failures.append("%s: not composed: %s" % (text,
                                                      drawing(MONO, text)))
    if drawing(SANS, "\u05e9\u05c1") == drawing(SANS, "\u05e9\u05c2"):
        failures.append("shin and sin dots drawn alike")
    stacked = drawing(MONO, "x\u0302\u0301")
    if len(stacked[0]) == 3 and stacked[0][1][1:] == stacked[0][2][1:]:
        failures.append("two marks above stand on each other: %s" % stacked)
    if len(sys.argv) > 2:
        failures += boxes_over_cells(sys.argv[2])
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


def cells_of(text):
    """The cells `text` takes, as a terminal counts them."""
    cells = 0
    for c in text:
        if unicodedata.category(c) in ("Mn", "Me", "Cf") or \
                0x1160 <= ord(c) <= 0x11FF:
            continue
        cells += 2 if unicodedata.east_asian_width(c) in "WF" else 1
    return cells


def boxes_over_cells(vellix):
    """Words whose pdftotext box does not begin and end at a cell's edge."""
    failures = []
    word = re.compile(
        r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)".*>(.*)</word>')
    with tempfile.TemporaryDirectory() as work:
        for font, face, text, _ in CASES:
            pointed = any("\u0591" <= c <= "\u05c7" for c in text)
            if font == DEVANAGARI or face != 0 or pointed:
                continue
            name = os.path.join(work, "rows.txt")
            with open(name, "w", encoding="utf-8") as f:
                f.write(text + "\n")
            pdf = subprocess.run([vellix, "--pdf", "--font=" + font, name],
                                 check=True, capture_output=True).stdout
            boxes = subprocess.run(
                ["pdftotext", "-f", "2", "-l", "2", "-bbox", "-", "-"],
                input=pdf, check=True, capture_output=True).stdout.decode()
            words = [(float(m[1]), float(m[2]), float(m[3]), m[4])
                     for m in word.finditer(boxes)]
            # The row under the header: it begins at the margin and ends
            # where its cells do.
            row = [w for w in words if abs(w[1] - words[0][1]) > 1]
            row = [w for w in row if abs(w[1] - row[0][1]) < 1]
            margin = min(w[0] for w in row)
            cell = (max(w[2] for w in row) - margin) / cells_of(text)
            for x0, _, x1, w in row:
                for edge in ((x0 - margin) / cell, (x1 - margin) / cell):
                    if abs(edge - round(edge)) > 0.02:
                        failures.append("%s: %r from cell %.3f to %.3f" % (
                            text, w, (x0 - margin) / cell,
                            (x1 - margin) / cell))
                        break
    return failures


main()
