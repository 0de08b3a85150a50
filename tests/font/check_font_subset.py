"""Checks font subsets with other programs' readers: fontTools reads every
table, checksums and outline of the subset and compares the outlines with
the whole font's; poppler's pdftoppm draws a page set in the subset exactly
as the same page set in the whole font.

Usage: check_font_subset.py SUBSET_FONT_PROGRAM FONT
"""
import os
import subprocess
import sys
import tempfile
import struct
import zlib

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable

from one_page_pdf import one_page_pdf, render

TEXT = "Hello, {World}! \u00e9\u20ac\u2500 \U0001d670"


def pdf_with_font(font_bytes, glyphs, advance):
    """A one-page PDF that sets `glyphs` in `font_bytes` as a CIDFontType2
    with the identity glyph map, as the PDF output embeds its font."""
    packed = zlib.compress(font_bytes)
    return one_page_pdf(glyphs, 300, [
        b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /AAAAAA+Test "
        b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
        b"/Supplement 0 >> /FontDescriptor 7 0 R /DW %d "
        b"/CIDToGIDMap /Identity >>" % advance,
        b"<< /Type /FontDescriptor /FontName /AAAAAA+Test /Flags 5 "
        b"/FontBBox [-557 -374 718 1028] /ItalicAngle 0 /Ascent 928 "
        b"/Descent -236 /CapHeight 729 /StemV 80 /FontFile2 8 0 R >>",
        b"<< /Length %d /Filter /FlateDecode /Length1 %d >>\nstream\n"
        % (len(packed), len(font_bytes)) + packed + b"\nendstream",
    ])


def check_many_names(program, font_path, work, check):
    """A font whose name table holds 6,000 records, more than the table's
    16-bit offsets can reach in a subset: the subset keeps the first ones,
    each with its own text, in a table fontTools reads."""
    count = 6000
    # The records' texts lie in the table, where the (wrapped) storage
    # offset and each record's offset say.
    storage = (6 + 12 * count) & 0xFFFF
    raw = struct.pack(">HHH", 0, count, storage)
    for i in range(count):
        raw += struct.pack(">HHHHHH", 3, 1, 0x409, 1 + i % 6, 2, 2 * i)
    raw += bytes(max(0, storage + 2 * count - len(raw)))
    font = TTFont(font_path)
    font["name"] = DefaultTable("name")
    font["name"].data = raw
    hostile = os.path.join(work, "names.ttf")
    font.save(hostile)
    subset = os.path.join(work, "names-subset.ttf")
    subprocess.run([program, hostile, "A", subset], capture_output=True,
                   check=True)
    names = TTFont(subset)["name"].names
    kept = (0xFFFF - 6) // 12
    wanted = [(1 + i % 6, raw[storage + 2 * i:storage + 2 * i + 2])
              for i in range(kept)]
    check([(n.nameID, n.toBytes()) for n in names] == wanted,
          "a name table of %d records: %d kept, not as stored" %
          (count, len(names)))


def main():
    program, font_path = sys.argv[1], sys.argv[2]
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as work:
        subset_path = os.path.join(work, "subset.ttf")
        run = subprocess.run([program, font_path, TEXT, subset_path],
                             capture_output=True, text=True, check=True)
        glyphs = [int(g) for g in run.stdout.strip().split(",")]
        check(0 not in glyphs, "a character of the text has no glyph")

        whole = TTFont(font_path)
        # checkChecksums=2 makes a wrong table checksum an error.
        sub = TTFont(subset_path, checkChecksums=2)
        for tag in sub.keys():
            sub[tag]  # every table decompiles
        with open(subset_path, "rb") as f:
            data = f.read()
        check(len(data) % 4 == 0, "file length not a multiple of 4")
        total = sum(int.from_bytes(data[i:i + 4], "big")
                    for i in range(0, len(data), 4)) & 0xFFFFFFFF
        check(total == 0xB1B0AFBA, "head.checkSumAdjustment is wrong")
        check(sorted(sub.reader.keys()) == sorted(
            ["OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx",
             "loca", "maxp", "name", "post", "prep"]),
            "tables: %s" % sorted(sub.reader.keys()))
        check(sub["name"].getDebugName(6) == whole["name"].getDebugName(6),
              "PostScript name")
        # The names up to the PostScript name, and no others.
        check([(n.platformID, n.langID, n.nameID, n.string)
               for n in sub["name"].names] ==
              [(n.platformID, n.langID, n.nameID, n.string)
               for n in whole["name"].names if n.nameID <= 6],
              "name records: %s" % [n.nameID for n in sub["name"].names])
        check(sub["OS/2"].fsType == whole["OS/2"].fsType, "fsType")
        check(sub["post"].isFixedPitch == whole["post"].isFixedPitch,
              "isFixedPitch")

        names = whole.getGlyphOrder()
        keep = {0} | set(glyphs)
        pending = list(keep)
        while pending:
            g = whole["glyf"][names[pending.pop()]]
            if g.isComposite():
                for c in g.components:
                    gid = whole.getGlyphID(c.glyphName)
                    if gid not in keep:
                        keep.add(gid)
                        pending.append(gid)
        # The subset maps exactly the characters of the glyphs it keeps.
        wanted = {c: whole.getGlyphID(g)
                  for c, g in whole.getBestCmap().items()
                  if whole.getGlyphID(g) in keep}
        got = {c: sub.getGlyphID(g) for c, g in sub.getBestCmap().items()}
        check(got == wanted, "cmap: %d characters, not %d" %
              (len(got), len(wanted)))
        bmp = sub["cmap"].getcmap(3, 1)
        check(bmp is not None and bmp.format == 4, "no Windows BMP cmap")
        check({c: sub.getGlyphID(g) for c, g in bmp.cmap.items()} ==
              {c: g for c, g in wanted.items() if c <= 0xFFFF},
              "the BMP cmap differs")
        count = sub["maxp"].numGlyphs
        check(count == max(keep) + 1, "numGlyphs %d, not %d" %
              (count, max(keep) + 1))
        sub_names = sub.getGlyphOrder()
        for gid in range(count):
            a = whole["glyf"][names[gid]]
            b = sub["glyf"][sub_names[gid]]
            if gid not in keep:
                check(b.numberOfContours == 0, "glyph %d not empty" % gid)
                continue
            check(a.numberOfContours == b.numberOfContours,
                  "glyph %d contours" % gid)
            if a.isComposite():
                check([whole.getGlyphID(c.glyphName) for c in a.components] ==
                      [sub.getGlyphID(c.glyphName) for c in b.components],
                      "glyph %d components" % gid)
            else:
                check(list(a.getCoordinates(whole["glyf"])[0]) ==
                      list(b.getCoordinates(sub["glyf"])[0]),
                      "glyph %d outline" % gid)
            check(whole["hmtx"][names[gid]] == sub["hmtx"][sub_names[gid]],
                  "glyph %d metrics" % gid)

        advance = whole["hmtx"][names[glyphs[0]]][0] * 1000 // \
            whole["head"].unitsPerEm
        with open(font_path, "rb") as f:
            drawn_whole = render(pdf_with_font(f.read(), glyphs, advance),
                                 work, "whole", 150)
        drawn_subset = render(pdf_with_font(data, glyphs, advance), work,
                              "subset", 150)
        check(drawn_subset == drawn_whole,
              "the subset draws otherwise than the whole font")
        # Past the PGM header, some pixels are dark: text was drawn.
        pixels = drawn_subset.split(b"\n", 3)[3]
        check(sum(1 for p in pixels if p < 128) > 500, "nothing drawn")
        fonts = subprocess.run(["pdffonts", os.path.join(work, "subset.pdf")],
                               capture_output=True, text=True, check=True)
        check("CID TrueType" in fonts.stdout and " yes yes " in fonts.stdout,
              "pdffonts does not see an embedded subset:\n" + fonts.stdout)

        check_many_names(program, font_path, work, check)

    for f in failures:
        print("font subset: " + f)
    if failures:
        sys.exit(1)
    print("font subset: %d glyphs kept of %d, %d bytes of %d; fontTools and "
          "pdftoppm agree" % (len(keep), len(names), len(data),
                              os.path.getsize(font_path)))


main()
