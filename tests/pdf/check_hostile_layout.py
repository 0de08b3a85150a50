"""Runs the built vellix on fonts whose layout tables are made hostile
from the real DejaVu Sans Mono with fontTools (a lookup that calls itself,
a ligature of 10,000 components, offsets past the table's end), on rows
that are shaped, and checks that each run ends in time with a whole PDF:
the shaping engine passes over what it cannot use.

Usage: check_hostile_layout.py VELLIX FONT
"""
import os
import subprocess
import sys
import tempfile

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable

TEXT = ("a" * 60 + " e\u0301 x\u0302\u0301 \u05e9\u05c1 "
        "\u0645\u0631\u062d\u0628\u0627 \u0644\u0627\n") * 30


def features(font, code):
    for tag in ("GSUB", "GPOS", "GDEF"):
        if tag in font:
            del font[tag]
    addOpenTypeFeaturesFromString(font, code)


def self_calling(font):
    """A contextual lookup whose action is the lookup itself."""
    features(font, """
        lookup SINGLE { sub a by b; } SINGLE;
        feature calt { sub a' lookup SINGLE a; } calt;
    """)
    lookups = font["GSUB"].table.LookupList.Lookup
    for index, lookup in enumerate(lookups):
        for sub in lookup.SubTable:
            records = getattr(sub, "SubstLookupRecord", None) or []
            for record in records:
                record.LookupListIndex = index


def long_ligature(font):
    features(font, "feature liga { sub %s by b; } liga;" %
             " ".join(["a"] * 10000))


def past_the_end(tag):
    def damage(font):
        data = bytearray(font.getTableData(tag))
        # The lookup list's offset, past the table.
        data[8:10] = (0xFFF0).to_bytes(2, "big")
        del font[tag]
        font[tag] = DefaultTable(tag)
        font[tag].data = bytes(data)
    return damage


def truncated(tag):
    def damage(font):
        data = font.getTableData(tag)
        del font[tag]
        font[tag] = DefaultTable(tag)
        font[tag].data = data[:len(data) // 3]
    return damage


CASES = [
    ("a lookup that calls itself", self_calling),
    ("a ligature of 10,000 components", long_ligature),
    ("GSUB's lookup list past its end", past_the_end("GSUB")),
    ("GPOS's lookup list past its end", past_the_end("GPOS")),
    ("GSUB cut to a third", truncated("GSUB")),
    ("GPOS cut to a third", truncated("GPOS")),
]


def main():
    vellix, original = sys.argv[1], sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        text = os.path.join(work, "rows.txt")
        with open(text, "w", encoding="utf-8") as f:
            f.write(TEXT)
        for name, make in CASES:
            font = TTFont(original)
            make(font)
            path = os.path.join(work, "hostile.ttf")
            font.save(path)
            pdf = os.path.join(work, "out.pdf")
            try:
                with open(pdf, "wb") as out:
                    run = subprocess.run(
                        [vellix, "--pdf", "--font=" + path, text],
                        stdout=out, stderr=subprocess.PIPE, timeout=60)
            except subprocess.TimeoutExpired:
                print("%s: no end in 60 s" % name)
                failures += 1
                continue
            check = subprocess.run(["qpdf", "--check", pdf],
                                   capture_output=True, text=True)
            if run.returncode != 0 or check.returncode != 0:
                print("%s: status %d, %s; qpdf: %s" %
                      (name, run.returncode, run.stderr.decode(errors="replace"),
                       check.stdout[-200:]))
                failures += 1
                continue
            print("%s: passed over" % name)
    sys.exit(1 if failures else 0)


main()
