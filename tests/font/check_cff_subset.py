"""Checks subsets of fonts with PostScript (CFF) outlines with other
programs' readers: for fontTools the subset is a CID-keyed CFF font whose
every glyph, at a CID equal to its glyph id in the whole font, draws the
same outline as the whole font's, with only the subroutines it needs; and
poppler's pdftoppm draws a page set in the subset exactly as the same page
set in the whole font.

A TEXT of the form @N stands for the first N ideographs (from U+4E00)
that the font maps: a subset that large keeps thousands of subroutines,
whose numbers take three bytes, and INDEXes past 64 KiB. Its glyphs are
compared with fontTools only, the page being too wide to draw.

Usage: check_cff_subset.py SUBSET_FONT_PROGRAM FONT TEXT [FONT TEXT ...]
"""
import io
import os
import subprocess
import sys
import tempfile
import zlib

from fontTools.cffLib import CFFFontSet
from fontTools.misc.psCharStrings import SimpleT2Decompiler
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

from one_page_pdf import one_page_pdf, render


def pdf_with_cff(cff_bytes, glyphs):
    """A one-page PDF that sets `glyphs` in `cff_bytes` as a CIDFontType0
    (FontFile3, CIDFontType0C) addressed by CIDs, as the PDF output embeds
    a font with PostScript outlines."""
    packed = zlib.compress(cff_bytes)
    return one_page_pdf(glyphs, 400, [
        b"<< /Type /Font /Subtype /CIDFontType0 /BaseFont /AAAAAA+Test "
        b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
        b"/Supplement 0 >> /FontDescriptor 7 0 R /DW 1000 >>",
        b"<< /Type /FontDescriptor /FontName /AAAAAA+Test /Flags 4 "
        b"/FontBBox [-1000 -300 2000 1100] /ItalicAngle 0 /Ascent 880 "
        b"/Descent -120 /CapHeight 730 /StemV 80 /FontFile3 8 0 R >>",
        b"<< /Length %d /Filter /FlateDecode /Subtype /CIDFontType0C >>\n"
        b"stream\n" % len(packed) + packed + b"\nendstream",
    ])


class MarkingDecompiler(SimpleT2Decompiler):
    """Follows a charstring as fontTools does and marks the subroutines it
    calls, by number in the INDEX."""

    def __init__(self, local, global_, marks):
        super().__init__(local, global_)
        self.marks = marks

    def op_callsubr(self, index):
        self.marks.add(("local", id(self.localSubrs),
                        self.operandStack[-1] + self.localBias))
        super().op_callsubr(index)

    def op_callgsubr(self, index):
        self.marks.add(("global", 0, self.operandStack[-1] + self.globalBias))
        super().op_callgsubr(index)


def subroutine_failures(top, cff):
    """Every subroutine the subset holds is called by a glyph it keeps, so
    that it holds only those it needs."""
    marks = set()
    fds = top.FDArray if hasattr(top, "FDArray") else [top]
    for name in top.charset:
        cs = top.CharStrings[name]
        local = cs.private.Subrs if hasattr(cs.private, "Subrs") else []
        MarkingDecompiler(local, cff.GlobalSubrs, marks).execute(cs)
    failures = []
    called = sum(1 for m in marks if m[0] == "global")
    if called != len(cff.GlobalSubrs):
        failures.append("%d global subroutines, %d of them called" %
                        (len(cff.GlobalSubrs), called))
    for i, fd in enumerate(fds):
        subrs = getattr(fd.Private, "Subrs", [])
        called = sum(1 for m in marks if m[0] == "local" and
                     m[1] == id(subrs))
        if len(subrs) != 0 and called != len(subrs):
            failures.append("font DICT %d: %d subroutines, %d of them called" %
                            (i, len(subrs), called))
    return failures


def font_dict_failures(top, whole_top):
    """The font DICTs keep their entries (the font names) in their order."""
    if not hasattr(whole_top, "FDArray"):
        return []
    whole = [getattr(fd, "FontName", None) for fd in whole_top.FDArray]
    kept = [getattr(fd, "FontName", None) for fd in top.FDArray]
    return [] if whole == kept else ["font DICTs %r, not %r" % (kept, whole)]


def ideographs(font_path, count):
    cmap = TTFont(font_path, fontNumber=0).getBestCmap()
    return "".join(chr(c) for c in sorted(cmap) if c >= 0x4E00)[:count]


def check(program, font_path, text, work, small=True, renumbered=True):
    failures = []
    large = text.startswith("@")
    if large:
        text = ideographs(font_path, int(text[1:]))
    out = os.path.join(work, "subset.cff")
    run = subprocess.run([program, font_path, text, out],
                         capture_output=True, text=True, check=True)
    glyphs = [int(g) for g in run.stdout.strip().split(",")]
    if 0 in glyphs:
        failures.append("a character of the text has no glyph")
    whole = TTFont(font_path, fontNumber=0)
    with open(out, "rb") as f:
        data = f.read()
    cff = CFFFontSet()
    cff.decompile(io.BytesIO(data), None)
    top = cff[cff.fontNames[0]]
    if top.ROS[:2] != ("Adobe", "Identity"):
        failures.append("not CID-keyed Adobe-Identity: %r" % (top.ROS,))
    order = whole.getGlyphOrder()
    whole_set = whole.getGlyphSet()
    cids = sorted(int(name[3:]) for name in top.charset[1:])
    if cids != sorted(set(glyphs) - {0}):
        failures.append("CIDs %s, not the glyphs %s" % (cids, glyphs))
    for name in top.charset[1:]:
        gid = int(name[3:])
        a, b = RecordingPen(), RecordingPen()
        whole_set[order[gid]].draw(a)
        top.CharStrings[name].draw(b)
        if a.value != b.value:
            failures.append("glyph %d draws otherwise" % gid)
    if renumbered:
        failures += subroutine_failures(top, cff)
    failures += font_dict_failures(top, whole["CFF "].cff.topDictIndex[0])
    record = whole.reader.tables["CFF "]
    if large:
        # 6,000 of Noto Sans CJK's 65,535 glyphs take a tenth of its bytes.
        if len(data) >= record.length // 5:
            failures.append("%d bytes of %d" % (len(data), record.length))
        return report(font_path, failures, cids, data, record)
    # The whole font's own CFF table, whose CIDs are its glyph ids too
    # (Noto Sans CJK's charset is the identity; a name-keyed font's glyphs
    # are taken by number), draws the page as the subset does.
    with open(font_path, "rb") as f:
        f.seek(record.offset)
        whole_cff = f.read(record.length)
    drawn_whole = render(pdf_with_cff(whole_cff, glyphs), work, "whole", 100)
    drawn_subset = render(pdf_with_cff(data, glyphs), work, "subset", 100)
    if drawn_whole != drawn_subset:
        failures.append("the subset draws otherwise than the whole font")
    pixels = drawn_subset.split(b"\n", 3)[3]
    if sum(1 for p in pixels if p < 128) < 200:
        failures.append("nothing drawn")
    # A subset of a few glyphs is a small part of a large font.
    if small and len(data) > max(record.length // 100, 16384):
        failures.append("%d bytes of %d" % (len(data), record.length))
    return report(font_path, failures, cids, data, record)


def report(font_path, failures, cids, data, record):
    for f in failures[:10]:
        print("CFF subset of %s: %s" % (font_path, f[:300]))
    if len(failures) > 10:
        print("CFF subset of %s: %d failures in all" % (font_path,
                                                         len(failures)))
    if not failures:
        print("CFF subset of %s: %d glyphs in %d bytes of %d; the other "
              "readers agree" % (os.path.basename(font_path), len(cids),
                                  len(data), record.length))
    return not failures


def main():
    program = sys.argv[1]
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    ok = True
    with tempfile.TemporaryDirectory() as work:
        for font_path, text in pairs:
            ok = check(program, font_path, text, work) and ok
    if not ok:
        sys.exit(1)


if __name__ == "__main__":
    main()
