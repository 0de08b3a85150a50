"""Fonts with PostScript (CFF) outlines made hostile from Nimbus Mono PS
with fontTools, at the edges of what a CFF subset must handle: each one's
subset is checked as check_cff_subset.py checks a real font's (fontTools
and pdftoppm draw it as the whole font, and it holds only the subroutines
its glyphs call), and a damaged one is refused by vellix with its message.

A CID-keyed one is made from Noto Sans CJK: a global subroutine that calls
a local one, used by glyphs of two font DICTs, whose local subroutines
differ.

Usage: check_hostile_cff.py SUBSET_FONT_PROGRAM VELLIX FONT CID_FONT
"""
import io
import os
import subprocess
import sys
import tempfile

from fontTools.cffLib import CFFFontSet, GlobalSubrsIndex, SubrsIndex
from fontTools.misc.psCharStrings import T2CharString
from fontTools.ttLib import TTFont

from check_cff_subset import check


def bias(count):
    return 107 if count < 1240 else 1131 if count < 33900 else 32768


def top_of(font):
    return font["CFF "].cff.topDictIndex[0]


def program(font, name, prog):
    cs = top_of(font).CharStrings[name]
    cs.decompile()
    cs.program = prog


def line(dx, dy):
    """A bar `dx` wide and `dy` high, ending `dy` above where it began."""
    return [dx, 0, "rlineto", 0, dy, "rlineto", -dx, 0, "rlineto"]


def simple_glyphs(font):
    """Every glyph a short line of its own, so that none calls the
    subroutines the case puts in place of the font's."""
    for i, name in enumerate(font.getGlyphOrder()):
        program(font, name, [0, 0, "rmoveto"] + line(100 + i % 50, 300) +
                ["endchar"])


def local_subrs(font, programs):
    top = top_of(font)
    priv = top.Private
    priv.Subrs = SubrsIndex()
    for p in programs:
        priv.Subrs.append(T2CharString(program=p, private=priv,
                                       globalSubrs=font["CFF "].cff.GlobalSubrs))


def calls_all(count):
    """Glyph B drawn by `count` subroutines, each called once."""
    def make(font):
        simple_glyphs(font)
        local_subrs(font, [line(200 + i % 40, 1) + ["return"]
                           for i in range(count)])
        calls = []
        for i in range(count):
            calls += [i - bias(count), "callsubr"]
        program(font, "B", [0, 0, "rmoveto"] + calls + ["endchar"])
    return make


def global_calls_local(font):
    simple_glyphs(font)
    local_subrs(font, [line(400, 300 + k) + ["return"] for k in range(3)])
    cff = font["CFF "].cff
    cff.GlobalSubrs = GlobalSubrsIndex()
    for p in ([1 - bias(3), "callsubr", "return"], line(300, 400) + ["return"]):
        cff.GlobalSubrs.append(T2CharString(program=p))
    program(font, "B", [0, 0, "rmoveto", 0 - bias(2), "callgsubr",
                        "endchar"])


def nested(depth):
    """Glyph B's subroutine calls the next, `depth` deep, with ten more that
    no glyph calls."""
    def make(font):
        simple_glyphs(font)
        subrs = []
        for k in range(depth):
            call = [k + 1 - bias(depth + 10), "callsubr"] if k + 1 < depth else []
            subrs.append(line(400, 300 + k) + call + ["return"])
        subrs += [line(300, 10 + k) + ["return"] for k in range(10)]
        local_subrs(font, subrs)
        program(font, "B", [0, 0, "rmoveto", 0 - bias(depth + 10),
                            "callsubr", "endchar"])
    return make


WIDTH_ONLY = "abcdefghijklmnopqrstuvwxyz0123456789ACDEFGHIJKLMNOPQRSTUVW"


def width_only_glyphs(font):
    """60 glyphs that give their width and end, then one that calls a
    subroutine: each glyph's numbers are its own."""
    simple_glyphs(font)
    local_subrs(font, [line(400, 300 + k) + ["return"] for k in range(5)])
    cmap = font.getBestCmap()
    for c in WIDTH_ONLY:
        program(font, cmap[ord(c)], [500, "endchar"])
    program(font, cmap[ord(last_of(font))], [0, 0, "rmoveto", 2 - bias(5),
                                             "callsubr", "endchar"])


def last_of(font):
    """The character of WIDTH_ONLY whose glyph comes last, walked last."""
    cmap = font.getBestCmap()
    return max(WIDTH_ONLY, key=lambda c: font.getGlyphID(cmap[ord(c)]))


def fixed_operand(font):
    simple_glyphs(font)
    local_subrs(font, [line(400, 300 + k) + ["return"] for k in range(5)])
    program(font, "B", [0, 0, "rmoveto", 100.5, 2.25, "rlineto",
                        3 - bias(5), "callsubr", "endchar"])


def odd_reals(font):
    """A real whose last nibble ends a byte that is not 0xFF, with no real
    after it to end a misreading before the offsets that follow."""
    top = top_of(font)
    top.ItalicAngle = -12.5
    top.UnderlinePosition = -100


SUBSETS = [
    # what, how the font is made, the text
    ("1,239 subroutines called", calls_all(1239), "B" * 8),
    ("1,240 subroutines called", calls_all(1240), "B" * 8),
    ("a global subroutine calling a local one", global_calls_local, "B" * 8),
    ("subroutines nested ten deep", nested(10), "B" * 8),
    ("glyphs of a width alone before one that calls",
     width_only_glyphs, lambda font: last_of(font) * 8 + WIDTH_ONLY),
    ("a fixed-point operand before a call", fixed_operand, "B" * 8),
    ("reals ending mid-byte in the top DICT", odd_reals, "Hello, World"),
]


def global_calls_local_of_two_dicts(font):
    """Returns the text of two glyphs, of two font DICTs with fewer than
    1,240 subroutines, that call one new global subroutine, which calls
    the local subroutine of the same number in each: a box of its own. The
    second glyph first calls a local subroutine of its own, so that the
    boxes would take different numbers in a subset renumbered."""
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    # Glyph 0's font DICT one of the two, so that the subset uses just two.
    fds = sorted((i for i, fd in enumerate(top.FDArray)
                  if 0 < len(getattr(fd.Private, "Subrs", [])) < 1200),
                 key=lambda i: i != top.FDSelect[0])[:2]
    number = max(len(top.FDArray[i].Private.Subrs) for i in fds) + 1
    for k, i in enumerate(fds):
        priv = top.FDArray[i].Private
        while len(priv.Subrs) < number:
            priv.Subrs.append(T2CharString(program=["return"]))
        priv.Subrs.append(T2CharString(program=line(300 + 300 * k, 700) +
                                       ["return"]))
    calls = len(cff.GlobalSubrs)
    cff.GlobalSubrs.append(T2CharString(program=[number - 107, "callsubr",
                                                 "return"]))
    gbias = bias(len(cff.GlobalSubrs))
    chars = {}
    for c, name in sorted(font.getBestCmap().items(), reverse=True):
        if c > 0x20:
            chars[name] = chr(c)
    order = font.getGlyphOrder()
    text = ""
    for i in fds:
        name = next(order[g] for g in range(1, len(order))
                    if top.FDSelect[g] == i and order[g] in chars)
        own = [number - 1 - 107, "callsubr"] if i == fds[1] else []
        program(font, name, [0, 0, "rmoveto"] + own +
                [calls - gbias, "callgsubr", "endchar"])
        text += chars[name]
    return text * 4


def patch_private(font_path, patched):
    """The font with the first byte of its private DICT made one no DICT
    holds."""
    font = TTFont(font_path)
    at = font.reader.tables["CFF "].offset
    size, offset = top_of(font).rawDict["Private"]
    data = bytearray(open(font_path, "rb").read())
    data[at + offset] = 0xFF
    open(patched, "wb").write(data)


def patch_char_strings(font_path, patched):
    """The font with its charstrings INDEX given offsets of five bytes."""
    font = TTFont(font_path)
    at = font.reader.tables["CFF "].offset
    offset = top_of(font).rawDict["CharStrings"]
    data = bytearray(open(font_path, "rb").read())
    data[at + offset + 2] = 5
    open(patched, "wb").write(data)


REFUSED = [
    ("a damaged private DICT", patch_private,
     "damaged font (CFF table: private DICT)"),
    ("a charstrings INDEX of five-byte offsets", patch_char_strings,
     "damaged font (CFF table: charstrings)"),
]


def main():
    program_path, vellix, font_path, cid_path = sys.argv[1:5]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "hostile.otf")
        for what, make, text in SUBSETS:
            font = TTFont(font_path, recalcBBoxes=False)
            make(font)
            font.save(path)
            print("%s:" % what, flush=True)
            if callable(text):
                text = text(font)
            # Of a font of a few hundred glyphs, a subset of thousands of
            # subroutines may hold most of its bytes.
            if not check(program_path, path, text, work, small=False):
                failures.append(what)
                continue
            if make is odd_reals:
                cff = CFFFontSet()
                with open(os.path.join(work, "subset.cff"), "rb") as f:
                    cff.decompile(io.BytesIO(f.read()), None)
                top = cff[cff.fontNames[0]]
                if (top.ItalicAngle, top.UnderlinePosition) != (-12.5, -100):
                    failures.append("%s: %r, %r" % (what, top.ItalicAngle,
                                                    top.UnderlinePosition))
        # Renumbered for one font DICT, the global's call would name the
        # wrong subroutine in the other: their numbers are kept.
        what = "a global subroutine calling the locals of two font DICTs"
        font = TTFont(cid_path, fontNumber=0, recalcBBoxes=False)
        cid_text = global_calls_local_of_two_dicts(font)
        cid_font = os.path.join(work, "hostile-cid.otf")
        font.save(cid_font)
        print("%s:" % what, flush=True)
        if not check(program_path, cid_font, cid_text, work, small=False,
                     renumbered=False):
            failures.append(what)
        text = os.path.join(work, "a.txt")
        with open(text, "w") as f:
            f.write("Hello\n")
        for what, patch, message in REFUSED:
            patch(font_path, path)
            run = subprocess.run([vellix, "--pdf", "--font=" + path, text],
                                 capture_output=True, timeout=60)
            expected = ("Vellix: %s: %s\r\n" % (path, message)).encode()
            if run.returncode != 1 or run.stderr != expected or run.stdout:
                failures.append("%s: status %d, stderr %r" %
                                (what, run.returncode, run.stderr))
    for f in failures:
        print("hostile CFF font: " + f)
    if failures:
        sys.exit(1)
    print("hostile CFF fonts: %d cases as expected" %
          (len(SUBSETS) + 1 + len(REFUSED)))


if __name__ == "__main__":
    main()
