"""What the three generators of src/text/'s tables share: reading a
property file's ranges, joining characters into runs, the header that
frames a table of runs, and writing the header or checking the one that is
there (their --check, which the build's tests run)."""
import os
import sys


def ranges(path, accept):
    """(first, last, value) of every line of a property file whose value
    `accept`s."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            if not accept(fields[1]):
                continue
            span = fields[0].split("..")
            out.append((int(span[0], 16), int(span[-1], 16), fields[1]))
    return out


def runs_of(kind):
    """[first, last, kind] of each run of neighbouring characters of one
    kind in `kind`, a character's kind by its code, in ascending order."""
    runs = []
    for c in sorted(kind):
        if runs and runs[-1][1] == c - 1 and runs[-1][2] == kind[c]:
            runs[-1][1] = c
        else:
            runs.append([c, c, kind[c]])
    return runs


def runs_header(comment, include, array, run_type, kind_type, runs):
    """The text of a header holding `runs`, (first, last, kind name) each,
    as `array`, after the comment lines `comment` (without their "// ")."""
    lines = ["// " + line for line in comment]
    lines += [
        "#pragma once",
        "",
        '#include "%s"' % include,
        "",
        "namespace vellix {",
        "",
        "// clang-format off",
        "inline constexpr %s %s[] = {" % (run_type, array),
    ]
    for first, last, name in runs:
        lines.append("    {0x%04X, 0x%04X, %s::%s}," %
                     (first, last, kind_type, name))
    lines += ["};", "// clang-format on", "", "}  // namespace vellix", ""]
    return "\n".join(lines)


def write_or_check(table, header_name):
    """The generator's command line, [--check] [UNICODE_DIR [OUT]]: writes
    table(UNICODE_DIR) to OUT (src/text/HEADER_NAME by default), or with
    --check fails unless OUT holds it already."""
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    here = os.path.dirname(os.path.abspath(__file__))
    unicode_dir = args[0] if args else "/usr/share/unicode"
    out = args[1] if len(args) > 1 else os.path.join(
        here, "..", "src", "text", header_name)
    text = table(unicode_dir)
    if check:
        with open(out, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is not what %s gives; run %s" %
                         (out, unicode_dir, os.path.basename(sys.argv[0])))
        return
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
