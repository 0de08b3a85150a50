"""Runs the built vellix on fonts made hostile from the real DejaVu Sans
Mono with fontTools, and checks that each is refused as damaged (status 1,
one message, nothing on standard output) or, at the edge of what is
allowed, set like the font it came from.

Usage: check_hostile_fonts.py VELLIX FONT
"""
import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

NESTS = ("damaged font (glyf table: a composite glyph contains itself or "
         "nests too deep)")


def composite_of(name):
    """A composite glyph made of the one glyph `name`, unmoved."""
    component = GlyphComponent()
    component.glyphName = name
    component.x = component.y = 0
    component.flags = 0x0004  # ROUND_XY_TO_GRID, as DejaVu's own
    glyph = Glyph()
    glyph.numberOfContours = -1
    glyph.components = [component]
    glyph.xMin = glyph.yMin = glyph.xMax = glyph.yMax = 0
    return glyph


def chain(font, length):
    """`length` glyphs, each a composite of the next, the last of "e": a
    composite nested `length` deep."""
    names = font.getGlyphOrder()[1000:1000 + length]
    for name, inner in zip(names, names[1:] + ["e"]):
        font["glyf"][name] = composite_of(inner)


def self_reference(font):
    font["glyf"]["eacute"].components[0].glyphName = "eacute"


def loop_of_three(font):
    # a -> b -> c -> a, through the first component of each.
    ring = ["eacute", "egrave", "ecircumflex"]
    for name, inner in zip(ring, ring[1:] + ring[:1]):
        font["glyf"][name].components[0].glyphName = inner


def tables(font, count):
    """Empty tables of tags no reader knows, to make `count` in all."""
    for i in range(count - len(font.reader.keys())):
        font["z%03d" % i] = DefaultTable("z%03d" % i)
        font["z%03d" % i].data = b"\0\0\0\0"


def no_cell_width(font, advance):
    # The cell is as wide as the digit 0; with none (or less than a
    # thousandth of the size), a default one.
    font["hmtx"]["zero"] = (advance, font["hmtx"]["zero"][1])


CASES = [
    # what, how the font is made, the message (None: accepted)
    ("a composite that contains itself", self_reference, NESTS),
    ("a loop of three composites", loop_of_three, NESTS),
    ("composites nested 2000 deep", lambda f: chain(f, 2000), NESTS),
    ("composites nested 17 deep", lambda f: chain(f, 17), NESTS),
    ("composites nested 16 deep", lambda f: chain(f, 16), None),
    ("512 tables", lambda f: tables(f, 512), None),
    ("513 tables", lambda f: tables(f, 513), "damaged font (table directory)"),
    ("a digit 0 of no width", lambda f: no_cell_width(f, 0), None),
    ("a digit 0 of 1/2048 em", lambda f: no_cell_width(f, 1), None),
]


def main():
    vellix, font_path = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        text = os.path.join(work, "a.txt")
        with open(text, "w") as f:
            f.write("caf\u00e9 \u00e8\u00ea e\n")
        env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
        for what, make, message in CASES:
            # Bounding boxes and maxp are kept as they are: recomputing
            # them would follow the loops.
            font = TTFont(font_path, recalcBBoxes=False)
            make(font)
            path = os.path.join(work, "hostile.ttf")
            font.save(path)
            run = subprocess.run([vellix, "--pdf", "--font=" + path, text],
                                 capture_output=True, env=env, timeout=60)
            if message is None:
                pdf = os.path.join(work, "out.pdf")
                with open(pdf, "wb") as f:
                    f.write(run.stdout)
                drawn = subprocess.run(["pdftotext", "-raw", pdf, "-"],
                                       capture_output=True, text=True)
                ok = (run.returncode == 0 and run.stderr == b"" and
                      "caf\u00e9 \u00e8\u00ea e\n" in drawn.stdout and
                      subprocess.run(["qpdf", "--check", pdf],
                                     capture_output=True).returncode == 0)
            else:
                expected = ("Vellix: %s: %s\r\n" % (path, message)).encode()
                ok = (run.returncode == 1 and run.stderr == expected and
                      run.stdout == b"")
            if not ok:
                failures.append("%s: status %d, stderr %r, %d bytes out" %
                                (what, run.returncode, run.stderr,
                                 len(run.stdout)))
    for f in failures:
        print("hostile font: " + f)
    if failures:
        sys.exit(1)
    print("hostile fonts: %d cases as expected" % len(CASES))


main()
