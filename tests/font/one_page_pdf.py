"""A one-page PDF that sets glyphs in an embedded font, and its page as
pdftoppm draws it: shared by the font subset checks, which differ only in
the descendant font they embed."""
import os
import subprocess
import sys


def one_page_pdf(glyphs, width, font_objects):
    """A PDF whose one page, `width` points wide, sets `glyphs` by their
    two-byte codes in a Type0 font; `font_objects` are objects 6 on: the
    descendant font (object 6) and what it refers to."""
    text = b"".join(b"%04X" % g for g in glyphs)
    content = b"BT /F1 20 Tf 10 40 Td <" + text + b"> Tj ET"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d 80] "
        b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>" % width,
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        b"<< /Type /Font /Subtype /Type0 /BaseFont /AAAAAA+Test "
        b"/Encoding /Identity-H /DescendantFonts [6 0 R] >>",
    ] + list(font_objects)
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return bytes(out)


def render(pdf, work, name, dpi):
    """The page drawn by pdftoppm at `dpi` as a grey PGM; fails on any
    complaint."""
    path = os.path.join(work, name + ".pdf")
    with open(path, "wb") as f:
        f.write(pdf)
    run = subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", path],
                         capture_output=True, check=True)
    if run.stderr:
        sys.exit("pdftoppm complained about %s: %s" % (name, run.stderr))
    return run.stdout
