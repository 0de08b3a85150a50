"""Checks subsets of fonts with PostScript (CFF) outlines with fontTools:
the subset is a CID-keyed CFF font whose every glyph, at a CID equal to
its glyph id in the whole font, draws the same outline as the whole
font's, with only the subroutines it needs.

Usage: check_cff_subset.py SUBSET_FONT_PROGRAM FONT TEXT [FONT TEXT ...]
"""
import io
import os
import subprocess
import sys
import tempfile

from fontTools.cffLib import CFFFontSet
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont


def check(program, font_path, text, work):
    failures = []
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
    # A subset of a few glyphs is a small part of a large font.
    whole_size = len(whole.reader["CFF "])
    if len(data) > max(whole_size // 100, 16384):
        failures.append("%d bytes of %d" % (len(data), whole_size))
    for f in failures:
        print("CFF subset of %s: %s" % (font_path, f))
    if not failures:
        print("CFF subset of %s: %d glyphs in %d bytes of %d; fontTools "
              "agrees" % (os.path.basename(font_path), len(cids), len(data),
                          whole_size))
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


main()
