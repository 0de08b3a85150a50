// The PDF listing as users meet it: the built binary's PDF checked with the
// tools of the trade (qpdf, and poppler's pdfinfo, pdftotext, pdffonts),
// its text compared with the shared model of the listing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_binary.h"
#include "support/reference_listing.h"
#include "support/reference_pdf_text.h"
#include "support/whole_file.h"

namespace vellix::e2e {
namespace {

namespace fs = std::filesystem;

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
// DejaVu Sans Mono's cell at 10 pt, the size of a default page: 1233/2048
// of the size, rounded to thousandths.
const char kPitch[] = "6.02";
// Cells across at 10 pt inside half-inch margins.
constexpr size_t kLetterColumns = 89;  // (612 - 72) / 6.02
constexpr size_t kA4Columns = 86;      // (595.28 - 72) / 6.02

// The files' date in every header: they are written during the test, later
// than the SOURCE_DATE_EPOCH of run_pdf, which is shown in their place.
const char kHeaderDate[] = "2023-11-14 22:13";

RunResult tool(const std::string& name, const std::vector<std::string>& args) {
  return run_program("/usr/bin/" + name, args);
}

// Runs vellix in `dir` with its standard output in dir/out.pdf.
RunResult run_pdf(const TempDir& dir, const std::vector<std::string>& args,
                  RunOptions options = {}) {
  options.cwd = dir.path();
  options.stdout_path = dir.path() + "/out.pdf";
  options.set_env.emplace("SOURCE_DATE_EPOCH", "1700000000");
  return run_vellix(args, options);
}

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == at) {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  parts.push_back(part);
  return parts;
}

// A sheet's rows as a text extractor gives them back, made comparable: no
// blanks at the ends of rows, no empty rows before the first or after the
// last, and the indent that all rows share (the margin) taken away.
std::string normalized(std::vector<std::string> rows) {
  for (std::string& row : rows) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
  size_t indent = std::string::npos;
  for (const std::string& row : rows) {
    if (!row.empty()) indent = std::min(indent, row.find_first_not_of(' '));
  }
  std::string text;
  for (const std::string& row : rows) {
    text += row.empty() ? row : row.substr(indent);
    text += "\n";
  }
  return text;
}

// The sheets of `pdf` as pdftotext reads them in fixed pitch.
std::vector<std::string> extracted_sheets(const std::string& pdf) {
  RunResult text = tool("pdftotext", {"-fixed", kPitch, pdf, "-"});
  EXPECT_EQ(text.status, 0) << text.err;
  std::vector<std::string> pages = split(text.out, '\f');
  pages.pop_back();  // after the last form feed
  std::vector<std::string> sheets;
  for (const std::string& page : pages)
    sheets.push_back(normalized(split(page, '\n')));
  return sheets;
}

// `text` without the blanks right after each wide character: where a text
// extractor reading in fixed pitch puts the column after a character two
// cells wide is its own guess (the bounding boxes test where they land).
std::string without_blanks_after_wide(const std::string& text) {
  std::string out;
  const std::vector<std::string> lines = split(text, '\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (i > 0) out += '\n';
    long long column = 0;
    bool after_wide = false;
    for (const std::string& cell : testing::reference_cells(line, &column)) {
      if (cell == testing::kReferenceTail) {
        after_wide = true;
        continue;
      }
      if (cell == " " && after_wide) continue;
      after_wide = false;
      out += cell;
    }
  }
  return out;
}

std::vector<std::string> expected_sheets(
    const std::vector<std::pair<std::string, std::string>>& files,
    long long lines_per_page, size_t columns) {
  std::vector<std::string> sheets;
  for (const auto& rows : testing::reference_pdf_sheets(files, lines_per_page,
                                                        columns, kHeaderDate))
    sheets.push_back(normalized(rows));
  return sheets;
}

// The numbers (or quoted texts, without their quotes) that follow each
// `key` in `text`.
std::vector<std::string> values_after(const std::string& text,
                                      const std::string& key) {
  std::vector<std::string> values;
  for (size_t at = text.find(key); at != std::string::npos;
       at = text.find(key, at + 1)) {
    size_t from = at + key.size();
    size_t to = from;
    if (text[from] == '"') {
      to = text.find('"', ++from);
    } else {
      while (to < text.size() && text[to] >= '0' && text[to] <= '9') ++to;
    }
    values.push_back(text.substr(from, to - from));
  }
  return values;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// `pdf` with its streams uncompressed, as qpdf writes it.
std::string uncompressed(const TempDir& dir, const std::string& pdf) {
  const std::string plain = dir.path() + "/plain.pdf";
  EXPECT_EQ(
      tool("qpdf", {"--qdf", "--object-streams=disable", pdf, plain}).status,
      0);
  return testing::read_whole_file(plain);
}

// The continuation hooks drawn in `pdf`: the paths "x y m x y l x y l S"
// of its content streams.
size_t continuation_hooks(const TempDir& dir, const std::string& pdf) {
  size_t hooks = 0;
  for (const std::string& line : split(uncompressed(dir, pdf), '\n')) {
    const std::vector<std::string> w = words(line);
    hooks += w.size() == 10 && w[2] == "m" && w[5] == "l" && w[8] == "l" &&
             w[9] == "S";
  }
  return hooks;
}

std::string info_field(const std::string& pdf, const std::string& field) {
  RunResult info = tool("pdfinfo", {pdf});
  for (const std::string& line : split(info.out, '\n')) {
    if (line.rfind(field + ":", 0) == 0) {
      size_t at = line.find_first_not_of(' ', field.size() + 1);
      return at == std::string::npos ? "" : line.substr(at);
    }
  }
  return "";
}

// The bookmarks of `pdf` as an indented list of "title page", and each
// sheet's label, as qpdf's JSON gives them.
std::string marks_and_labels(const std::string& pdf) {
  RunResult json =
      tool("qpdf", {"--json", "--json-key=outlines", "--json-key=pages", pdf});
  EXPECT_EQ(json.status, 0) << json.err;
  const char* script =
      "import json, sys\n"
      "d = json.load(sys.stdin)\n"
      "def walk(items, depth):\n"
      "    for i in items:\n"
      "        print('  ' * depth + i['title'], i['destpageposfrom1'])\n"
      "        walk(i['kids'], depth + 1)\n"
      "walk(d['outlines'], 0)\n"
      "for p in d['pages']:\n"
      "    l = p['label'] or {}\n"
      "    print('[' + l.get('/P', 'u:')[2:] +\n"
      "          (str(l['/St']) if '/S' in l else '') + ']')\n";
  RunOptions options;
  options.stdin_bytes = json.out;
  RunResult r = run_program("/usr/bin/python3", {"-c", script}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// A file for each thing the layout must get right.
std::vector<std::pair<std::string, std::string>> sample_files() {
  std::string long_line(300, 'L');
  long_line[150] = '\t';
  // The "é" straddles the first two units of its line.
  std::string straddle = std::string(254, 'a') + "\xc3\xa9 end\n";
  return {
      {"tabs.c", "a\tb\n\t\tc\n12345678\tx\n  two\n"},
      {"wide.c", std::string(100, 'w') + "\ty\n" + long_line + "\nshort\n"},
      {"utf8.c",
       "uml \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac\n"
       "smile \xf0\x9f\x98\x80 here\n" +
           straddle +
           "bad \xff byte\nc1 \xc2\x85 x \xc2\x80\nff\x0cx\n"
           // A lead byte cut short by a blank; then two bytes that only
           // continue a sequence.
           "x\xe9 \xab\xbby\nnul" +
           std::string(1, '\0') + "x\nesc \x1b[0m\ndel \x7f\n"},
      {"cjk.c", "one\n\xe4\xb8\xb0 \xf0\x9f\x98\x80\n"},
      {"pages.txt", numbered_lines(130)},
      {"empty.c", ""},
      // Its header, the name, the least gap of two blanks and "Page - 8",
      // is exactly as wide as a Letter sheet.
      {std::string(kLetterColumns - 2 - 8 - 2, 'n') + ".c", "x\n"},
      {"last.c", "no line end"},
  };
}

TEST(PdfE2E, ToolsReadBackTheListingOnLetterAndA4) {
  struct Case {
    std::string paper;
    size_t columns;
    std::string size;
  };
  const std::vector<Case> cases = {
      {"letter", kLetterColumns, "612 x 792 pts (letter)"},
      {"a4", kA4Columns, "595.28 x 841.89 pts (A4)"},
  };
  const auto files = sample_files();
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<std::string> args = {"--pdf", "--paper=" + c.paper,
                                     std::string("--font=") + kFont};
    for (const auto& [name, bytes] : files) {
      dir.write(name, bytes);
      args.push_back(name);
    }
    // The printer's set-up string is not drawn.
    RunOptions options;
    options.set_env["PRT"] = "~E&l1O";
    RunResult r = run_pdf(dir, args, options);
    EXPECT_EQ(r.status, 0) << c.paper;
    // The emoji and the ideograph come from the system's fallback fonts.
    EXPECT_EQ(r.err, "") << c.paper;
    const std::string pdf = dir.path() + "/out.pdf";

    RunResult check = tool("qpdf", {"--check", pdf});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"),
              std::string::npos)
        << check.out;
    EXPECT_EQ(check.err, "");

    const auto expected = expected_sheets(files, 55, c.columns);
    EXPECT_EQ(info_field(pdf, "Pages"), std::to_string(expected.size()));
    EXPECT_EQ(info_field(pdf, "Page size"), c.size);
    EXPECT_EQ(info_field(pdf, "Title"), "Listing of tabs.c and 7 more files");
    EXPECT_EQ(info_field(pdf, "Creator"), "Vellix 1.0");

    const auto sheets = extracted_sheets(pdf);
    ASSERT_EQ(sheets.size(), expected.size()) << c.paper;
    for (size_t i = 0; i < sheets.size(); ++i)
      EXPECT_EQ(without_blanks_after_wide(sheets[i]),
                without_blanks_after_wide(expected[i]))
          << c.paper << ", sheet " << i + 1;

    // The main font first, then the fallbacks, each embedded as a subset,
    // drawn by codes of its own encoding, with a ToUnicode map.
    RunResult fonts = tool("pdffonts", {pdf});
    std::vector<std::string> lines = split(fonts.out, '\n');
    ASSERT_GE(lines.size(), 5u) << fonts.out;
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
      const std::vector<std::string> font = words(lines[i]);
      ASSERT_EQ(font.size(), 9u) << lines[i];
      EXPECT_EQ(font[0].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 6u);
      EXPECT_EQ(font[0][6], '+');
      EXPECT_EQ(std::vector<std::string>(font.begin() + 1, font.begin() + 7),
                (std::vector<std::string>{"CID", "TrueType", "Custom", "yes",
                                          "yes", "yes"}));
    }
    EXPECT_EQ(words(lines[2])[0].substr(6), "+DejaVuSansMono");
    EXPECT_EQ(lines.back(), "");

    // Each font's encoding and ToUnicode map is a whole CMap: every
    // section it begins, it ends, and none holds more than 100 entries.
    const std::string plain = uncompressed(dir, pdf);
    size_t cmaps = 0;
    for (size_t begin = plain.find("begincmap"); begin != std::string::npos;
         begin = plain.find("begincmap", begin + 1)) {
      ++cmaps;
      const std::string cmap =
          plain.substr(begin, plain.find("endstream", begin) - begin);
      const std::vector<std::string> tokens = words(cmap);
      for (const std::string section : {"cmap", "codespacerange", "bfchar",
                                        "bfrange", "cidchar", "cidrange"}) {
        size_t begins = 0, ends = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
          if (tokens[i] == "begin" + section) {
            ++begins;
            if (section != "cmap") {
              EXPECT_LE(std::stoi(tokens[i - 1]), 100);
            }
          }
          ends += tokens[i] == "end" + section;
        }
        EXPECT_EQ(begins, ends) << section;
      }
      EXPECT_EQ(tokens.back(), "end") << cmap;
    }
    EXPECT_EQ(cmaps, 2 * (lines.size() - 3)) << c.paper;
  }
}

// Each word of sheet `page` as pdftotext -bbox reads it: its text and the
// middle of its box across.
std::vector<std::pair<std::string, double>> word_middles(const std::string& pdf,
                                                         int page) {
  RunResult boxes =
      tool("pdftotext", {"-f", std::to_string(page), "-l", std::to_string(page),
                         "-bbox", pdf, "-"});
  EXPECT_EQ(boxes.status, 0) << boxes.err;
  std::vector<std::pair<std::string, double>> words;
  for (const std::string& line : split(boxes.out, '\n')) {
    const size_t at = line.find("<word xMin=\"");
    if (at == std::string::npos) continue;
    const double x_min = std::stod(line.substr(at + 12));
    const size_t max_at = line.find("xMax=\"");
    const double x_max = std::stod(line.substr(max_at + 6));
    const size_t text_at = line.find('>') + 1;
    words.emplace_back(line.substr(text_at, line.find("</word>") - text_at),
                       (x_min + x_max) / 2);
  }
  return words;
}

// The fonts pdffonts lists, each as its words.
std::vector<std::vector<std::string>> listed_fonts(const std::string& pdf) {
  RunResult fonts = tool("pdffonts", {pdf});
  EXPECT_EQ(fonts.status, 0) << fonts.err;
  std::vector<std::vector<std::string>> out;
  const auto lines = split(fonts.out, '\n');
  for (size_t i = 2; i < lines.size(); ++i) {
    if (!lines[i].empty()) out.push_back(words(lines[i]));
  }
  return out;
}

// mutool and Ghostscript draw every sheet without a complaint (Ghostscript
// says when it cannot use an embedded font and puts another in its place).
void expect_other_renderers_draw(const std::string& pdf) {
  RunResult mu =
      tool("mutool", {"draw", "-q", "-F", "ppm", "-o", "/dev/null", pdf});
  EXPECT_EQ(mu.status, 0) << mu.err;
  EXPECT_EQ(mu.err.find("error"), std::string::npos) << mu.err;
  RunResult gs = tool("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                             "-sDEVICE=nullpage", pdf});
  EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
  EXPECT_EQ(gs.out + gs.err, "");
}

TEST(PdfE2E, FallbackFontsDrawEveryCharacterInItsCells) {
  // Chinese, Korean and an emoji take two cells; the accent joins the e
  // before it; the joiner takes none and is kept in the text. A word of
  // each, a blank between.
  TempDir dir;
  dir.write("s.txt",
            "\xe4\xb8\xad \xed\x95\x9c \xf0\x9f\x98\x80 e\xcc\x81 "
            "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9 x\n");
  struct Case {
    std::vector<std::string> fonts;
    std::string cjk_type;  // pdffonts's type of the font with the ideograph
  };
  const std::string mono = kFont;
  const std::vector<Case> cases = {
      // The system's fallbacks, as fontconfig orders them.
      {{mono}, ""},
      // Named fonts first: Noto Sans CJK, with PostScript outlines.
      {{mono, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"},
       "Type 0C"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--pdf", "--paper=letter"};
    for (const std::string& font : c.fonts) args.push_back("--font=" + font);
    args.push_back("s.txt");
    RunResult r = run_pdf(dir, args);
    const std::string what = ::testing::PrintToString(c.fonts);
    ASSERT_EQ(r.status, 0) << what << r.err;
    EXPECT_EQ(r.err, "") << what;
    const std::string pdf = dir.path() + "/out.pdf";
    RunResult check = tool("qpdf", {"--check", pdf});
    EXPECT_EQ(check.status, 0) << what << check.out << check.err;

    const auto fonts = listed_fonts(pdf);
    ASSERT_GE(fonts.size(), 3u) << what;  // the main one, CJK, emoji
    EXPECT_EQ(fonts[0][0].substr(6), "+DejaVuSansMono") << what;
    for (const auto& font : fonts) {
      ASSERT_GE(font.size(), 9u) << what;
      EXPECT_EQ(std::vector<std::string>(font.end() - 5, font.end() - 2),
                (std::vector<std::string>{"yes", "yes", "yes"}))
          << what << " " << font[0];
    }
    if (!c.cjk_type.empty()) {
      EXPECT_EQ(fonts[1][0].substr(6), "+NotoSansCJKjp-Regular") << what;
      EXPECT_EQ(fonts[1][1] + " " + fonts[1][2] + " " + fonts[1][3],
                "CID " + c.cjk_type)
          << what;
    }

    // Where each word lands: its middle over its cells, less than half a
    // cell from their middle (a glyph narrower than its cells is centred
    // in them, and its box, as wide as the cells, moves with it).
    struct Word {
      std::string text;
      int first_cell, cells;
    };
    const std::vector<Word> expected = {
        {"\xe4\xb8\xad", 0, 2},
        {"\xed\x95\x9c", 3, 2},
        {"\xf0\x9f\x98\x80", 6, 2},
        {"e\xcc\x81", 9, 1},
        {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9", 11, 4},
        {"x", 16, 1},
    };
    auto got = word_middles(pdf, 2);
    // The header's words (name, date and page) lie above the text's.
    const std::vector<std::string> header = {"s.txt", "Page", "-", "1"};
    const std::vector<std::string> date = words(kHeaderDate);
    got.erase(std::remove_if(
                  got.begin(), got.end(),
                  [&](const auto& w) {
                    return std::count(header.begin(), header.end(), w.first) +
                               std::count(date.begin(), date.end(), w.first) >
                           0;
                  }),
              got.end());
    // Glyphs narrower than their cells leave gaps at which pdftotext may
    // break a word: such pieces are joined again.
    for (size_t i = 0; i < expected.size() && i + 1 < got.size(); ++i) {
      if (got[i].first != expected[i].text &&
          got[i].first + got[i + 1].first == expected[i].text) {
        got[i].first += got[i + 1].first;
        got[i].second = (got[i].second + got[i + 1].second) / 2;
        got.erase(got.begin() + static_cast<ptrdiff_t>(i) + 1);
      }
    }
    ASSERT_EQ(got.size(), expected.size()) << what;
    const double cell = std::stod(kPitch);
    for (size_t i = 0; i < expected.size(); ++i) {
      const Word& w = expected[i];
      EXPECT_EQ(got[i].first, w.text) << what;
      EXPECT_NEAR(got[i].second, 36 + cell * (w.first_cell + w.cells / 2.0),
                  cell / 2)
          << what << " " << w.text;
    }
    expect_other_renderers_draw(pdf);
  }
}

// The UTF-8 of the `count` code points from `first` on, `per_line` to a
// line.
std::string code_point_lines(char32_t first, int count, int per_line) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += testing::reference_utf8(first + static_cast<char32_t>(i));
    if (i % per_line == per_line - 1 || i == count - 1) text += '\n';
  }
  return text;
}

// The longest glyph code, in bytes, of any font's encoding CMap in `plain`
// (a PDF with its streams uncompressed).
size_t longest_code(const std::string& plain) {
  size_t longest = 0;
  for (const std::string op : {"cidchar", "cidrange"}) {
    for (size_t at = plain.find("begin" + op); at != std::string::npos;
         at = plain.find("begin" + op, at + 1)) {
      const size_t end = plain.find("end" + op, at);
      for (const std::string& line : split(plain.substr(at, end - at), '\n')) {
        if (line.empty() || line[0] != '<') continue;
        longest = std::max(longest, (line.find('>') - 1) / 2);
      }
    }
  }
  return longest;
}

// Sheet `page` of `pdf` as pdftoppm, mutool and Ghostscript draw it, one
// after another.
std::string drawn_sheet(const TempDir& dir, const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  const std::string image = dir.path() + "/sheet.pgm";
  RunResult poppler =
      tool("pdftoppm", {"-f", n, "-l", n, "-r", "60", "-gray", pdf});
  EXPECT_EQ(poppler.status, 0);
  EXPECT_EQ(poppler.err, "");
  RunResult mu = tool(
      "mutool", {"draw", "-q", "-r", "60", "-c", "gray", "-o", image, pdf, n});
  EXPECT_EQ(mu.status, 0);
  EXPECT_EQ(mu.err.find("error"), std::string::npos) << mu.err;
  const std::string mu_image = testing::read_whole_file(image);
  RunResult gs = tool(
      "gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dFirstPage=" + n,
             "-dLastPage=" + n, "-sDEVICE=pgmraw", "-r60", "-o", image, pdf});
  EXPECT_EQ(gs.status, 0);
  EXPECT_EQ(gs.out + gs.err, "");
  return poppler.out + mu_image + testing::read_whole_file(image);
}

// How many glyphs mutool draws in `pdf` from the TrueType fonts `fonts`
// ("path" or "path:face") that it reads back as a character, and of those
// how many are not the glyph each font's own cmap gives that character,
// as fontTools reads it: "checked wrong".
std::string glyphs_against_cmaps(const std::string& pdf,
                                 const std::vector<std::string>& fonts) {
  RunResult trace = tool("mutool", {"trace", pdf});
  EXPECT_EQ(trace.status, 0);
  const char* script =
      "import html, re, sys\n"
      "from fontTools.ttLib import TTFont\n"
      "fonts = {}\n"
      "for named in sys.argv[1:]:\n"
      "    path, _, face = named.partition(':')\n"
      "    f = TTFont(path, fontNumber=int(face or 0))\n"
      "    fonts[f['name'].getDebugName(6)] = f\n"
      "checked = wrong = 0\n"
      "font = None\n"
      "for line in sys.stdin:\n"
      "    m = re.search(r'<span font=\"[A-Z]{6}\\+([^\"]+)\"', line)\n"
      "    if m:\n"
      "        font = fonts.get(m.group(1))\n"
      "        continue\n"
      "    m = re.search(r'<g unicode=\"([^\"]*)\" glyph=\"(\\d+)\"', line)\n"
      "    if not m or font is None:\n"
      "        continue\n"
      "    u = html.unescape(m.group(1))\n"
      "    cmap = font.getBestCmap()\n"
      "    if len(u) != 1 or ord(u) not in cmap:\n"
      "        continue\n"
      "    checked += 1\n"
      "    wrong += font.getGlyphID(cmap[ord(u)]) != int(m.group(2))\n"
      "print(checked, wrong)\n";
  std::vector<std::string> args = {"-c", script};
  args.insert(args.end(), fonts.begin(), fonts.end());
  RunOptions options;
  options.stdin_bytes = trace.out;
  RunResult r = run_program("/usr/bin/python3", args, options);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(PdfE2E, GlyphCodesOfEveryLengthDrawAndReadBackAlike) {
  // A font's glyphs get codes in the order they are first drawn: one byte
  // for the first 223, two for the next 7,936, three for the rest. The
  // same sheet drawn after a file of many other glyphs, so that its
  // glyphs take the longer codes, looks the same and reads back the same.
  const std::string mono = kFont;
  const std::string cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  std::string main_font_glyphs;  // 128 + 64 + 128 of DejaVu Sans Mono's
  main_font_glyphs += code_point_lines(0x0100, 128, 64);
  main_font_glyphs += code_point_lines(0x0410, 64, 64);
  main_font_glyphs += code_point_lines(0x2500, 128, 64);
  const std::string ideographs = code_point_lines(0x4E00, 8300, 40);
  const std::string sample =
      "it's *EFy (a\\b) {x} ~ caf\xc3\xa9 \xd0\xb6 "
      "\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80\n"
      "\xe9\xbe\x98 \xe2\x95\xac qz\n";
  struct Case {
    std::vector<std::string> fonts;
    std::string before;  // drawn ahead of the sample
    size_t code_bytes;   // the longest code that takes
  };
  const std::vector<Case> cases = {
      {{mono}, main_font_glyphs, 2},
      // A fallback font's glyphs, and a main font's (its ASCII letters).
      {{mono, cjk}, ideographs, 3},
      {{cjk}, ideographs, 3},
  };
  for (const Case& c : cases) {
    const std::string what = ::testing::PrintToString(c.fonts);
    std::vector<std::string> args = {"--pdf", "--paper=letter", "-5000"};
    for (const std::string& font : c.fonts) args.push_back("--font=" + font);
    args.insert(args.end(), {"a.txt", "s.txt"});
    std::string drawn[2], text[2];
    for (int run = 0; run < 2; ++run) {
      TempDir dir;
      dir.write("a.txt", run == 0 ? std::string("a\n") : c.before);
      dir.write("s.txt", sample);
      RunResult r = run_pdf(dir, args);
      ASSERT_EQ(r.status, 0) << what << r.err;
      EXPECT_EQ(r.err, "") << what;
      const std::string pdf = dir.path() + "/out.pdf";
      RunResult check = tool("qpdf", {"--check", pdf});
      EXPECT_EQ(check.status, 0) << what << check.out << check.err;
      const int last = std::stoi(info_field(pdf, "Pages"));
      drawn[run] = drawn_sheet(dir, pdf, last);
      text[run] = extracted_sheets(pdf).back();

      const std::string plain = dir.path() + "/plain.pdf";
      ASSERT_EQ(tool("qpdf", {"--stream-data=uncompress",
                              "--object-streams=disable", pdf, plain})
                    .status,
                0);
      const std::string bytes = testing::read_whole_file(plain);
      EXPECT_EQ(longest_code(bytes), run == 0 ? 1 : c.code_bytes) << what;
      // Each code draws the glyph that the font itself has for the
      // character the code reads back as.
      const std::vector<std::string> words =
          split(glyphs_against_cmaps(pdf, c.fonts), ' ');
      ASSERT_EQ(words.size(), 2u) << what;
      EXPECT_GT(std::stoul(words[0]), run == 0 ? 30u : 300u) << what;
      EXPECT_EQ(words[1], "0\n") << what;
      if (run == 0 || c.code_bytes != 2) continue;
      // Past 218 glyphs, the one-byte codes that a string must escape are
      // given, and two-byte codes end in those bytes.
      std::string shown;
      for (const std::string& line : split(bytes, '\n')) {
        if (line.size() > 2 && line.compare(line.size() - 2, 1, "T") == 0)
          shown += line;
      }
      for (const std::string escape : {"\\n", "\\r", "\\(", "\\)", "\\\\"})
        EXPECT_NE(shown.find(escape), std::string::npos) << escape;
    }
    EXPECT_TRUE(drawn[0] == drawn[1]) << what;
    EXPECT_FALSE(drawn[0].empty()) << what;
    EXPECT_EQ(text[1], text[0]) << what;
  }
  // What the sheet reads back is the sample, as the model lays it out.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a.txt", "a\n"}, {"s.txt", sample}};
  TempDir dir;
  for (const auto& [name, bytes] : files) dir.write(name, bytes);
  ASSERT_EQ(run_pdf(dir, {"--pdf", "--paper=letter", "--font=" + mono, "a.txt",
                          "s.txt"})
                .status,
            0);
  EXPECT_EQ(without_blanks_after_wide(
                extracted_sheets(dir.path() + "/out.pdf").back()),
            without_blanks_after_wide(
                expected_sheets(files, 55, kLetterColumns).back()));
}

TEST(PdfE2E, OnlyACharacterNoFontHasIsABoxAndReported) {
  TempDir dir;
  // U+E000, private use, is in no installed font; the zero-width space
  // and the variation selector are drawn in no font and not reported.
  dir.write("p\xee\x80\x80.c",
            "a\xee\x80\x80 \xe2\x80\x8b\xe2\x9d\xa4\xef\xb8\x8f\n");
  dir.write("\xe5\x90\x8d.c", "x\n");
  RunResult r = run_pdf(dir, {"--pdf", std::string("--font=") + kFont,
                              "p\xee\x80\x80.c", "\xe5\x90\x8d.c"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "p\xee\x80\x80.c: the name's U+E000 is not in any font (drawn as "
            "a box)\r\n"
            "p\xee\x80\x80.c: line 1: U+E000 is not in any font (drawn as a "
            "box)\r\n");
  EXPECT_EQ(tool("qpdf", {"--check", dir.path() + "/out.pdf"}).status, 0);
}

TEST(PdfE2E, BitmapOnlyFontsArePassedOver) {
  // DejaVu Sans made into a colour-emoji-like font: the ideograph maps to
  // an empty outline, and the font has a bitmap table.
  TempDir dir;
  const std::string bitmap = dir.path() + "/bitmap.ttf";
  RunResult made = run_program(
      "/usr/bin/python3",
      {"-c",
       "import sys\n"
       "from fontTools.ttLib import TTFont\n"
       "from fontTools.ttLib.tables.DefaultTable import DefaultTable\n"
       "f = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')\n"
       "for t in f['cmap'].tables:\n"
       "    if t.isUnicode(): t.cmap[0x4E2D] = 'space'\n"
       "b = DefaultTable('CBDT'); b.data = bytes([0, 3, 0, 0]); f['CBDT'] = b\n"
       "f.save(sys.argv[1])\n",
       bitmap});
  ASSERT_EQ(made.status, 0) << made.err;
  dir.write("c.txt", "\xe4\xb8\xad\n");
  RunResult r = run_pdf(
      dir, {"--pdf", std::string("--font=") + kFont, "--font=" + bitmap,
            "--font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "c.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto fonts = listed_fonts(dir.path() + "/out.pdf");
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[1][0].substr(6), "+WenQuanYiMicroHei");
}

TEST(PdfE2E, TextInTheMainFontAloneOpensNoOtherFont) {
  // With fontconfig pointed at a configuration that cannot be read, a
  // run that needs no fallback font is not slowed or changed by it.
  TempDir dir;
  dir.write("a.c", "int main(void) { return 0; } /* caf\xc3\xa9 */\n");
  RunResult plain =
      run_pdf(dir, {"--pdf", std::string("--font=") + kFont, "a.c"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string bytes = testing::read_whole_file(dir.path() + "/out.pdf");
  RunOptions broken;
  broken.set_env["FONTCONFIG_FILE"] = dir.path() + "/none.conf";
  RunResult again =
      run_pdf(dir, {"--pdf", std::string("--font=") + kFont, "a.c"}, broken);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(testing::read_whole_file(dir.path() + "/out.pdf"), bytes);
  EXPECT_EQ(listed_fonts(dir.path() + "/out.pdf").size(), 1u);
}

TEST(PdfE2E, LongPagesAreSetSmallerAndContinueOnlyPastTheSmallestSize) {
  struct Case {
    std::string option;
    std::string paper;
    std::string text;
    int sheets;             // with the contents sheet
    int continued;          // sheets headed as continued
    std::vector<int> rows;  // of text on each listing sheet
  };
  std::string wide_page;
  for (int i = 0; i < 55; ++i) wide_page += std::string(250, 'x') + "\n";
  const std::vector<Case> cases = {
      // 100 lines a page fit on one sheet each, at a smaller size.
      {"-100", "letter", numbered_lines(250), 1 + 3, 0, {100, 100, 50}},
      {"-118", "letter", numbered_lines(236), 1 + 2, 0, {118, 118}},
      {"-126", "a4", numbered_lines(252), 1 + 2, 0, {126, 126}},
      // Past what 5 pt holds, a page goes on to a second sheet, both set
      // as large as lets them hold it: 720 / (1.2 * (2 + 60)) = 9.68 pt.
      {"-119", "letter", numbered_lines(119), 1 + 2, 1, {60, 59}},
      {"-200", "letter", numbered_lines(250), 1 + 3, 1, {101, 99, 50}},
      {"-200", "a4", numbered_lines(250), 1 + 3, 1, {101, 99, 50}},
      // Lines wrapped three times over still fit at a smaller size.
      {"-55", "letter", wide_page, 1 + 1, 0, {110}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("f.txt", c.text);
    RunResult r =
        run_pdf(dir, {"--pdf", "--paper=" + c.paper,
                      std::string("--font=") + kFont, c.option, "f.txt"});
    const std::string what = c.option + " " + c.paper;
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.err, "") << what;
    const std::string pdf = dir.path() + "/out.pdf";
    EXPECT_EQ(tool("qpdf", {"--check", pdf}).status, 0) << what;
    EXPECT_EQ(info_field(pdf, "Pages"), std::to_string(c.sheets)) << what;
    RunResult text = tool("pdftotext", {"-raw", pdf, "-"});
    int continued = 0;
    for (size_t at = 0;
         (at = text.out.find("(continued)", at)) != std::string::npos; ++at)
      ++continued;
    EXPECT_EQ(continued, c.continued) << what;
    std::vector<int> rows;
    const auto pages = split(text.out, '\f');
    for (size_t p = 1; p + 1 < pages.size(); ++p) {
      const auto page_rows = split(pages[p], '\n');
      // Less the header and the empty row after the last.
      rows.push_back(static_cast<int>(page_rows.size()) - 2);
    }
    EXPECT_EQ(rows, c.rows) << what;
  }
}

TEST(PdfE2E, PagesLongerThanSheetsKeepEveryCharacterInOrder) {
  // Pages of 1000 and 30000 lines go out a sheet at a time as they are read;
  // wrapped lines may straddle two sheets.
  std::string wide;
  // Lines of 400 characters take 3 rows of 179 columns, so some straddle
  // the 118 rows of text a sheet holds.
  for (int i = 0; i < 700; ++i)
    wide += std::to_string(i) + ":" +
            std::string(396, static_cast<char>('a' + i % 26)) + "\n";
  struct Case {
    std::string option;
    std::string text;
    size_t hooks;
  };
  // Glyph codes that hold a byte a PDF string must escape: past 218
  // glyphs, the one-byte codes 0A, 0D, 28, 29 and 5C are given, and a
  // two-byte code may end in any of them.
  const std::string escaped = "it's (a\\b) end\n" +
                              code_point_lines(0x0100, 128, 64) +
                              code_point_lines(0x2500, 128, 64);
  // A row that goes on with its line is marked by a hook (a path of
  // two strokes); only the wide lines' rows are.
  const std::vector<Case> cases = {
      {"-55", escaped + escaped, 0},      {"-1000", numbered_lines(2500), 0},
      {"-3000", numbered_lines(3000), 0}, {"-30000", numbered_lines(30000), 0},
      {"-1400", wide, 700 * 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("f.txt", c.text);
    RunResult r =
        run_pdf(dir, {"--pdf", "--paper=letter", std::string("--font=") + kFont,
                      c.option, "f.txt"});
    ASSERT_EQ(r.status, 0) << c.option << r.err;
    const std::string pdf = dir.path() + "/out.pdf";
    EXPECT_EQ(tool("qpdf", {"--check", pdf}).status, 0) << c.option;
    // Every row of the listing's sheets but the headers, run together,
    // is the file's text without its line ends.
    RunResult text = tool("pdftotext", {"-raw", pdf, "-"});
    std::string rows, expected;
    const auto pages = split(text.out, '\f');
    for (size_t p = 1; p < pages.size(); ++p) {
      for (const std::string& row : split(pages[p], '\n')) {
        if (row.find("f.txt " + std::string(kHeaderDate) + " Page -") ==
            std::string::npos)
          rows += row;
      }
    }
    for (char ch : c.text) {
      if (ch != '\n') expected.push_back(ch);
    }
    EXPECT_EQ(rows.size(), expected.size()) << c.option;
    EXPECT_TRUE(rows == expected) << c.option;
    EXPECT_EQ(continuation_hooks(dir, pdf), c.hooks) << c.option;
  }
}

TEST(PdfE2E, BookmarksAndContentsLinksLeadToEachFilesFirstPage) {
  TempDir dir;
  // A name beyond the Basic Multilingual Plane (U+1D670 is in the font,
  // U+10000 in none) and one the main font lacks (U+540D, from a fallback
  // font): whole in the bookmark. The U+10000 of the name and of the text
  // are each reported.
  const std::string b = "\xf0\x9d\x99\xb0\xf0\x90\x80\x80\xe5\x90\x8d.c";
  dir.write("a.c", numbered_lines(60));
  dir.write("empty.c", "");
  dir.write(b, "one \xf0\x90\x80\x80 \xf0\x9d\x99\xb0\ntwo\nthree\n");
  dir.write("last-empty.c", "");
  RunResult r = run_pdf(dir, {"--pdf", std::string("--font=") + kFont, "a.c",
                              "empty.c", b, "last-empty.c"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            b + ": the name's U+10000 is not in any font (drawn as a box)\r\n" +
                b +
                ": line 1: U+10000 is not in any font (drawn as a box)\r\n");
  const std::string pdf = dir.path() + "/out.pdf";
  RunResult text = tool("pdftotext", {"-raw", "-f", "4", pdf, "-"});
  EXPECT_NE(text.out.find("one \xf0\x90\x80\x80 \xf0\x9d\x99\xb0\n"),
            std::string::npos)
      << text.out;

  // Sheets: 1 contents, 2 and 3 a.c, 4 the third file. The empty files have no
  // sheet and no bookmark.
  RunResult json = tool("qpdf", {"--json", "--json-key=outlines", pdf});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto positions = values_after(json.out, "\"destpageposfrom1\": ");
  const auto titles = values_after(json.out, "\"title\": ");
  ASSERT_EQ(positions.size(), titles.size());
  std::vector<std::string> marks;
  for (size_t i = 0; i < titles.size(); ++i)
    marks.push_back(titles[i] + " " + positions[i]);
  EXPECT_EQ(marks, (std::vector<std::string>{"a.c 2", b + " 4"}));

  // Each contents line links to the page its number names; the empty
  // file's page number is the next file's, and the last one's, past the
  // listing, leads to its end.
  RunResult pages = tool("qpdf", {"--show-pages", pdf});
  std::vector<std::string> page_objects;
  for (const std::string& line : split(pages.out, '\n')) {
    if (line.rfind("page ", 0) == 0)
      page_objects.push_back(values_after(line, ": ").at(0));
  }
  ASSERT_EQ(page_objects.size(), 4u) << pages.out;
  RunResult contents = tool("qpdf", {"--show-object=" + page_objects[0], pdf});
  std::vector<size_t> targets;
  for (const std::string& object : values_after(contents.out, "/Dest [ ")) {
    auto found = std::find(page_objects.begin(), page_objects.end(), object);
    targets.push_back(static_cast<size_t>(found - page_objects.begin()) + 1);
  }
  EXPECT_EQ(targets, (std::vector<size_t>{2, 4, 4, 4}));
}

TEST(PdfE2E, LongContentsGoOnOverSheetsAndEveryLineLinks) {
  // 4 title rows and 70 lines need two contents sheets of 60 rows.
  TempDir dir;
  std::vector<std::string> args = {"--pdf", "--paper=letter",
                                   std::string("--font=") + kFont};
  for (int i = 0; i < 70; ++i) {
    const std::string name = "f" + std::to_string(i) + ".c";
    dir.write(name, numbered_lines(i % 3 == 0 ? 60 : 2));
    args.push_back(name);
  }
  RunResult r = run_pdf(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = dir.path() + "/out.pdf";
  EXPECT_EQ(tool("qpdf", {"--check", pdf}).status, 0);
  // 24 files of two pages, 46 of one.
  EXPECT_EQ(info_field(pdf, "Pages"), std::to_string(2 + 24 * 2 + 46));
  const auto sheets = extracted_sheets(pdf);
  ASSERT_GE(sheets.size(), 2u);
  EXPECT_NE(sheets[0].find("Table of Contents\n"), std::string::npos)
      << sheets[0];
  EXPECT_EQ(sheets[1].find("Table of Contents"), std::string::npos);

  RunResult pages = tool("qpdf", {"--show-pages", pdf});
  std::vector<std::string> page_objects;
  for (const std::string& line : split(pages.out, '\n')) {
    if (line.rfind("page ", 0) == 0)
      page_objects.push_back(values_after(line, ": ").at(0));
  }
  std::vector<size_t> targets;
  for (size_t sheet = 0; sheet < 2; ++sheet) {
    RunResult contents =
        tool("qpdf", {"--show-object=" + page_objects.at(sheet), pdf});
    for (const std::string& object : values_after(contents.out, "/Dest [ ")) {
      auto found = std::find(page_objects.begin(), page_objects.end(), object);
      targets.push_back(static_cast<size_t>(found - page_objects.begin()) + 1);
    }
  }
  // File i starts on listing page 1 + i + (files of two pages before it),
  // which is sheet 2 more.
  std::vector<size_t> expected;
  for (size_t i = 0, page = 1; i < 70; page += i % 3 == 0 ? 2 : 1, ++i)
    expected.push_back(page + 2);
  EXPECT_EQ(targets, expected);
  // The contents sheets are numbered apart from the listing's.
  const std::string labels = marks_and_labels(pdf);
  EXPECT_NE(labels.find("[Contents 1]\n[Contents 2]\n[1]\n[2]\n[3]\n"),
            std::string::npos)
      << labels;
}

TEST(PdfE2E, SourceDateEpochGivesTheSameBytesEveryTime) {
  TempDir dir;
  dir.write("a.c", numbered_lines(80));
  const std::vector<std::string> args = {"--pdf", "a.c"};
  RunResult first = run_pdf(dir, args);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string bytes = testing::read_whole_file(dir.path() + "/out.pdf");
  RunResult second = run_pdf(dir, args);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(testing::read_whole_file(dir.path() + "/out.pdf"), bytes);
  EXPECT_EQ(bytes.rfind("%PDF-1.7\n", 0), 0u);
  // The streams are compressed: the font (stored, it would be larger).
  const size_t font_at = bytes.find("/Length1 ");
  ASSERT_NE(font_at, std::string::npos);
  const std::string font_dict = bytes.substr(font_at, 60);
  const auto whole = values_after(font_dict, "/Length1 ");
  const auto packed = values_after(font_dict, "/FlateDecode/Length ");
  ASSERT_EQ(whole.size(), 1u) << font_dict;
  ASSERT_EQ(packed.size(), 1u) << font_dict;
  EXPECT_LT(std::stol(packed[0]) * 10, std::stol(whole[0]) * 9) << font_dict;
  EXPECT_EQ(info_field(dir.path() + "/out.pdf", "CreationDate"),
            "Tue Nov 14 22:13:20 2023 UTC");
  EXPECT_EQ(info_field(dir.path() + "/out.pdf", "ModDate"),
            "Tue Nov 14 22:13:20 2023 UTC");

  RunOptions bad;
  bad.set_env["SOURCE_DATE_EPOCH"] = "12abc";
  RunResult r = run_pdf(dir, args, bad);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Vellix: SOURCE_DATE_EPOCH is not a number of seconds since 1970: "
            "12abc\r\n");
  EXPECT_EQ(testing::read_whole_file(dir.path() + "/out.pdf"), "");

  // Quoted, the value's control bytes must not reach the terminal.
  bad.set_env["SOURCE_DATE_EPOCH"] = "1\x1b[2J\x9b";
  r = run_pdf(dir, args, bad);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Vellix: SOURCE_DATE_EPOCH is not a number of seconds since 1970: "
            "1^[[2J<9B>\r\n");
  EXPECT_EQ(testing::read_whole_file(dir.path() + "/out.pdf"), "");
}

#ifdef VELLIX_DEFLATE_FAULTS_SHIM
TEST(PdfE2E, StreamsAWorkerCannotCompressAreCompressedByTheWriter) {
  TempDir dir;
  dir.write("a.c", numbered_lines(20000));
  const std::vector<std::string> args = {"--pdf", "a.c"};
  RunResult plain = run_pdf(dir, args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string pdf = dir.path() + "/out.pdf";
  const std::string bytes = testing::read_whole_file(pdf);

  // No worker thread can set up zlib: the same bytes all the same.
  RunOptions workers{.set_env = {{"VELLIX_DEFLATE_FAULT", "workers"}},
                     .preload = {VELLIX_DEFLATE_FAULTS_SHIM}};
  RunResult r = run_pdf(dir, args, workers);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(testing::read_whole_file(pdf) == bytes);

  // No thread can: memory is gone, which is no write error.
  RunOptions all{.set_env = {{"VELLIX_DEFLATE_FAULT", "all"}},
                 .preload = {VELLIX_DEFLATE_FAULTS_SHIM}};
  r = run_pdf(dir, args, all);
  EXPECT_EQ(r.err, "Vellix: out of memory\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(testing::read_whole_file(pdf).find("%%EOF"), std::string::npos);
}
#endif

TEST(PdfE2E, TerminalIsRefusedWithNothingWritten) {
  TempDir dir;
  dir.write("a.c", "int a;\n");
  RunOptions options = RunOptions{.cwd = dir.path()};
  options.stdout_terminal = true;
  RunResult r = run_vellix({"--pdf", "a.c"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Vellix: standard output is a terminal; redirect the PDF to a file "
            "or a pipe (vellix --pdf ... > listing.pdf)\r\n");
}

TEST(PdfE2E, FailuresAreReportedAsForTheByteListing) {
  TempDir dir;
  dir.write("a.c", numbered_lines(3));
  dir.write("font.ttf", "not a font at all");
  fs::create_directory(dir.path() + "/sub");
  // fontconfig would read /dev/zero without end, and wait on a FIFO with
  // no writer for ever.
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::resize_file(dir.write("128MiB.ttf", ""), uintmax_t{128} << 20);
  fs::resize_file(dir.write("over.ttf", ""), (uintmax_t{128} << 20) + 1);
  const std::string fontconfig_refused =
      "; --font=FILE names a font without it\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string err_start;  // standard error begins with it
    int status;
    std::map<std::string, std::string> env;
  };
  const std::vector<Case> refused = {
      {{"--pdf", "--paper=b5", "a.c"}, "Vellix: unknown paper size: ", 1},
      {{"--pdf", "--font=missing.ttf", "a.c"}, "Vellix: missing.ttf", 1},
      {{"--pdf", "--font=font.ttf", "a.c"}, "Vellix: font.ttf", 1},
      {{"--pdf", "--font=", "a.c"}, "Vellix: --font= names no file\r\n", 1},
      // A further font is read before anything is written, as the first.
      {{"--pdf", std::string("--font=") + kFont, "--font=missing.ttf", "a.c"},
       "Vellix: missing.ttf",
       1},
      {{"--pdf", std::string("--font=") + kFont, "--font=", "a.c"},
       "Vellix: --font= names no file\r\n",
       1},
      // 128 MiB is the largest font read; these are sparse files of zeros.
      {{"--pdf", "--font=128MiB.ttf", "a.c"},
       "Vellix: 128MiB.ttf: not a TrueType font file\r\n",
       1},
      {{"--pdf", "--font=over.ttf", "a.c"},
       "Vellix: over.ttf: too large for a font file (over 128 MiB)\r\n",
       1},
      // A font is a regular file: a device is refused unread, with no
      // buffer of the size limit taken for it.
      {{"--pdf", "--font=/dev/zero", "a.c"},
       "Vellix: /dev/zero: is a character device, not a font file\r\n",
       1,
       {{"VELLIX_FAIL_MALLOC_ABOVE", std::to_string(1 << 20)}}},
      {{"--pdf", "a.c"},
       "Vellix: the fontconfig file '/dev/zero' (named by FONTCONFIG_FILE) is "
       "a character device, not a regular file" +
           fontconfig_refused,
       1,
       {{"FONTCONFIG_FILE", "/dev/zero"}}},
      {{"--pdf", "a.c"},
       "Vellix: the fontconfig file '" + fifo +
           "' (named by FONTCONFIG_FILE) is a pipe or FIFO, not a regular "
           "file" +
           fontconfig_refused,
       1,
       {{"FONTCONFIG_FILE", fifo}}},
  };
  for (const Case& c : refused) {
    RunOptions options{.set_env = c.env, .timeout_seconds = 20};
#ifdef VELLIX_FAIL_MALLOC_SHIM
    if (c.env.count("VELLIX_FAIL_MALLOC_ABOVE") != 0) {
      options.preload = {VELLIX_FAIL_MALLOC_SHIM};
    }
#endif
    RunResult r = run_pdf(dir, c.args, options);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << what << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": " << r.err;
    EXPECT_EQ(testing::read_whole_file(dir.path() + "/out.pdf"), "") << what;
  }

  // Otherwise the PDF run says what the byte listing says, and ends alike.
  const std::vector<std::vector<std::string>> same = {
      {"-60"},
      {"missing"},
      {"missing", "sub", "a.c"},
      {"-0", "a.c", "-99999"},
  };
  for (const auto& args : same) {
    RunResult bytes = run_vellix(args, RunOptions{.cwd = dir.path()});
    std::vector<std::string> with_pdf = args;
    with_pdf.insert(with_pdf.begin(), "--pdf");
    RunResult pdf = run_pdf(dir, with_pdf);
    const std::string what = ::testing::PrintToString(with_pdf);
    EXPECT_EQ(pdf.err, bytes.err) << what;
    EXPECT_EQ(pdf.status, bytes.status) << what;
    const std::string out = testing::read_whole_file(dir.path() + "/out.pdf");
    if (bytes.status == 0) {
      EXPECT_EQ(out.rfind("%PDF-", 0), 0u) << what;
    } else {
      EXPECT_EQ(out, "") << what;
    }
  }

  // With the font named, the run goes on, but the boxes are not taken for
  // characters no installed font has: the refused setting is said first,
  // once for the run, however many names and files then lack a character.
  dir.write("cjk.c", "int a; /* \xe4\xb8\xad */\n");
  dir.write("\xe6\x96\x87.c", "int b;\n/* \xe5\xad\x97 \xe5\xad\x97 */\n");
  RunResult named = run_pdf(
      dir, {"--pdf", std::string("--font=") + kFont, "cjk.c", "\xe6\x96\x87.c"},
      RunOptions{.set_env = {{"FONTCONFIG_FILE", fifo}},
                 .timeout_seconds = 20});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.err,
            "Vellix: the fontconfig file '" + fifo +
                "' (named by FONTCONFIG_FILE) is a pipe or FIFO, not a "
                "regular file; no system font was asked for "
                "characters the fonts given lack\r\n"
                "\xe6\x96\x87.c: the name's U+6587 is not in any font "
                "(drawn as a box)\r\n"
                "cjk.c: line 1: U+4E2D is not in any font (drawn "
                "as a box)\r\n"
                "\xe6\x96\x87.c: line 2: U+5B57 is not in any font (drawn "
                "as a box; 2 such characters in all)\r\n");
  EXPECT_EQ(testing::read_whole_file(dir.path() + "/out.pdf").rfind("%PDF-", 0),
            0u);

  RunOptions full = RunOptions{.cwd = dir.path()};
  full.stdout_path = "/dev/full";
  RunResult r = run_vellix({"--pdf", "a.c"}, full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "Vellix: error writing standard output: No space left on device\r\n");
}

TEST(PdfE2E, OptionsCountOnlyWhenTyped) {
  TempDir dir;
  dir.write("--pdf", "pdf file\n");
  dir.write("--paper=a4", "paper file\n");
  dir.write("a.c", "int a;\n");
  // Found for a pattern, the names are "-" arguments like any other.
  RunResult r = run_vellix({"*"}, RunOptions{.cwd = dir.path()});
  EXPECT_EQ(r.out, testing::reference_listing_at({{"a.c", "int a;\n"}}, 55));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // Without --pdf, the PDF's options change nothing.
  r = run_vellix({"--font=nothing.ttf", "--paper=b5", "--line-numbers", "a.c"},
                 RunOptions{.cwd = dir.path()});
  EXPECT_EQ(r.out, testing::reference_listing_at({{"a.c", "int a;\n"}}, 55));
  EXPECT_EQ(r.status, 0);
  // Typed, --pdf makes a PDF of the same files.
  r = run_pdf(dir, {"*", "--pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(info_field(dir.path() + "/out.pdf", "Pages"), "2");
  // --verbose says which font it is and why.
  r = run_pdf(dir, {"--pdf", "--verbose", "a.c"});
  EXPECT_EQ(r.err, "Vellix: PDF font: " +
                       tool("fc-match", {"-f", "%{file}", "monospace"}).out +
                       " (the system's monospaced font)\r\n");
  r = run_pdf(dir,
              {"--verbose", std::string("--font=") + kFont, "--pdf", "a.c"});
  EXPECT_EQ(r.err, std::string("Vellix: PDF font: ") + kFont +
                       " (named by --font=)\r\n");
  EXPECT_EQ(r.status, 0);
}

// The last word of each row of a page of `pdf` as pdftotext -bbox-layout
// gives it: the word, and its right edge.
std::vector<std::pair<std::string, std::string>> row_ends(
    const std::string& pdf, int page) {
  const std::string number = std::to_string(page);
  RunResult r =
      tool("pdftotext", {"-bbox-layout", "-f", number, "-l", number, pdf, "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::pair<std::string, std::string>> ends;
  std::pair<std::string, std::string> last;
  for (const std::string& line : split(r.out, '\n')) {
    if (line.find("</line>") != std::string::npos) ends.push_back(last);
    const size_t x = line.find("xMax=\"");
    const size_t close = line.find("</word>");
    if (x == std::string::npos || close == std::string::npos) continue;
    const size_t open = line.find("\">", x);
    last = {line.substr(open + 2, close - open - 2),
            line.substr(x + 6, line.find('"', x + 6) - x - 6)};
  }
  return ends;
}

TEST(PdfE2E, LongNamesWrapBeforeTheirPageNumbersWhichEndAtTheMargin) {
  TempDir dir;
  // 1091 pages of a.c put the long name's page at 1092.
  const std::string name = std::string(76, 'y') + ".c";
  dir.write("a.c", numbered_lines(60000));
  dir.write(name, "hi\n");
  RunResult r = run_pdf(dir, {"--pdf", "--paper=a4",
                              std::string("--font=") + kFont, "a.c", name});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = dir.path() + "/out.pdf";
  EXPECT_EQ(tool("qpdf", {"--check", pdf}).status, 0);
  // 86 columns on A4: the name wraps 77 + 1 in the contents, short of the
  // dots and the number, after its "." in the last third, and 73 + 5 in
  // the header, short of the page, where no punctuation falls in the last
  // third; the date stands in the middle of the last row.
  const auto sheets = extracted_sheets(pdf);
  ASSERT_EQ(sheets.size(), 1093u);
  EXPECT_EQ(sheets[0],
            "                                  Table of Contents\n\n"
            "a.c " +
                std::string(80, '.') + " 1\n" + std::string(76, 'y') + ".\nc " +
                std::string(79, '.') + " 1092\n");
  EXPECT_EQ(sheets[1092], std::string(73, 'y') + "\nyyy.c" +
                              std::string(30, ' ') + kHeaderDate +
                              std::string(24, ' ') + "Page - 1092\n\nhi\n");
}

TEST(PdfE2E, PageNumbersAlignByCharactersNotBytes) {
  TempDir dir;
  const std::vector<std::string> names = {"u.txt", "\xc3\xbc-\xe5\x90\x8d.txt",
                                          "caf\xc3\xa9.c"};
  std::vector<std::string> args = {"--pdf", std::string("--font=") + kFont};
  for (const std::string& name : names) {
    dir.write(name, "x\n");
    args.push_back(name);
  }
  RunResult r = run_pdf(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = dir.path() + "/out.pdf";
  // Every contents number and every header's page number ends where the
  // others do.
  std::vector<std::string> numbers;
  std::vector<std::string> ends;
  for (int page = 1; page <= 4; ++page) {
    for (const auto& [word, end] : row_ends(pdf, page)) {
      if (word.find_first_not_of("0123456789") != std::string::npos) continue;
      numbers.push_back(word);
      ends.push_back(end);
    }
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(std::count(ends.begin(), ends.end(), ends[0]),
            static_cast<long>(ends.size()))
      << ::testing::PrintToString(ends);
}

TEST(PdfE2E, BookmarksNestByFolderAndPageLabelsGiveThePageNumbers) {
  TempDir dir;
  for (const char* folder :
       {"src", "src/listing", "src/pdf", "deep", "deep/er", "deep/er/most"})
    fs::create_directory(dir.path() + "/" + folder);
  struct File {
    std::string name;
    std::string text;
  };
  // -150: a.c's first page takes two sheets; 118 lines are all that 5
  // points hold on one.
  const std::vector<File> files = {
      {"src/listing/paging.cpp", numbered_lines(200)},
      {"src/listing/empty.cpp", ""},
      {"src/listing/pass.cpp", "x\n"},
      {"src/pdf/page.cpp", "x\n"},
      {"top.c", "x\n"},
      {"src/main.cpp", "x\n"},
      {"deep/er/most/d.c", "x\n"},
  };
  std::vector<std::string> args = {"--pdf", std::string("--font=") + kFont,
                                   "-150"};
  for (const File& f : files) {
    dir.write(f.name, f.text);
    args.push_back(f.name);
  }
  RunResult r = run_pdf(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = dir.path() + "/out.pdf";
  EXPECT_EQ(tool("qpdf", {"--check", pdf}).status, 0);
  // Sheets: contents; paging.cpp's page 1 on two, page 2; then one each.
  // A folder leads to its first file; one holding only a folder is one
  // bookmark with it; the files that printed nothing have none.
  EXPECT_EQ(marks_and_labels(pdf),
            "src/ 2\n"
            "  listing/ 2\n"
            "    paging.cpp 2\n"
            "    pass.cpp 5\n"
            "  pdf/ 6\n"
            "    page.cpp 6\n"
            "top.c 7\n"
            "src/ 8\n"
            "  main.cpp 8\n"
            "deep/er/most/ 9\n"
            "  d.c 9\n"
            "[Contents]\n"
            "[1]\n"
            "[1, sheet 2]\n"
            "[2]\n"
            "[3]\n"
            "[4]\n"
            "[5]\n"
            "[6]\n"
            "[7]\n");
}

TEST(PdfE2E, LineNumbersStandInAGutterAndStayOutOfTheText) {
  TempDir dir;
  // A line that wraps, a tab, and a line of two units, the second on the
  // next page.
  const std::string text = std::string(120, 'w') + "\n\tshort\nthird\n" +
                           std::string(300, 'v') + "\n";
  dir.write("w.c", text);
  const std::vector<std::string> args = {
      "--pdf", "--paper=letter", std::string("--font=") + kFont, "-4", "w.c"};
  RunResult plain = run_pdf(dir, args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  RunResult plain_text =
      tool("pdftotext", {"-raw", dir.path() + "/out.pdf", "-"});
  std::vector<std::string> numbered_args = args;
  numbered_args.insert(numbered_args.begin() + 1, "--line-numbers");
  RunResult numbered = run_pdf(dir, numbered_args);
  ASSERT_EQ(numbered.status, 0) << numbered.err;
  const std::string pdf = dir.path() + "/out.pdf";
  EXPECT_EQ(tool("qpdf", {"--check", pdf}).status, 0);
  // The text taken out is the same, without the numbers; its lines wrap
  // sooner beside the gutter.
  auto joined = [](std::string text) {
    std::erase(text, '\n');
    return text;
  };
  EXPECT_EQ(joined(tool("pdftotext", {"-raw", pdf, "-"}).out),
            joined(plain_text.out));
  // Drawn, each line has its number, and a wrapped row or the rest of a
  // line on the next page none: mutool shows them as text of their own
  // after the sheet's text.
  std::vector<std::string> drawn;
  for (const char* page : {"2", "3"}) {
    drawn.push_back(std::string("sheet ") + page);
    RunResult r = tool("mutool", {"draw", "-q", "-F", "txt", pdf, page});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& row : split(r.out, '\n')) {
      if (!row.empty() &&
          row.find_first_not_of("0123456789") == std::string::npos)
        drawn.push_back(row);
    }
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"sheet 2", "1", "2", "3", "4",
                                             "sheet 3"}));
}

// A glyph that mutool draws: its character, where its origin lands, its
// size across (the type size, times any squeeze) and its advance in the
// font, in units of the type size.
struct DrawnGlyph {
  std::string text;
  double x = 0, y = 0, across = 0, advance = 0;
};

// The number after `key="` in `line`.
double attribute(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=\"");
  return at == std::string::npos ? -1
                                 : std::stod(line.substr(at + key.size() + 3));
}

// Every glyph drawn on sheet `page` of `pdf`, as mutool's trace gives
// them.
std::vector<DrawnGlyph> drawn_glyphs(const std::string& pdf, int page) {
  RunResult trace = tool("mutool", {"trace", pdf, std::to_string(page)});
  EXPECT_EQ(trace.status, 0) << trace.err;
  std::vector<DrawnGlyph> glyphs;
  double across = 0;
  for (const std::string& line : split(trace.out, '\n')) {
    if (line.find("<span ") != std::string::npos) {
      across = attribute(line, "trm");
    } else if (const size_t at = line.find("<g unicode=\"");
               at != std::string::npos) {
      const size_t from = at + 12;
      glyphs.push_back({line.substr(from, line.find('"', from) - from),
                        attribute(line, "x"), attribute(line, "y"), across,
                        attribute(line, "adv")});
    }
  }
  return glyphs;
}

TEST(PdfE2E, GlyphsNarrowerThanTheirCellsAreCentredAndWiderOnesSqueezed) {
  // From the fallbacks: an ideograph a little narrower than its two cells,
  // a syllable and an emoji narrower still, a sign one cell wide whose
  // glyph is as wide as an ideograph; then a letter of the main font.
  TempDir dir;
  dir.write("s.txt", "\xe4\xb8\xad\xed\x95\x9c\xf0\x9f\x98\x80\xe2\x84\xbbx\n");
  RunResult r = run_pdf(
      dir, {"--pdf", "--paper=letter", std::string("--font=") + kFont,
            "--font=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
            "--font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  struct Place {
    std::string text;
    int first_cell, cells;
  };
  const std::vector<Place> places = {{"\xe4\xb8\xad", 0, 2},
                                     {"\xed\x95\x9c", 2, 2},
                                     {"\xf0\x9f\x98\x80", 4, 2},
                                     {"\xe2\x84\xbb", 6, 1},
                                     {"x", 7, 1}};
  std::vector<DrawnGlyph> row;
  for (const DrawnGlyph& g : drawn_glyphs(dir.path() + "/out.pdf", 2)) {
    if (g.y == 722.4) row.push_back(g);  // the first row under the header
  }
  ASSERT_EQ(row.size(), places.size());
  // At 10 pt a cell is 6.02 pt (602 thousandths of the size). A narrower
  // glyph keeps its shape and moves in by half the room it leaves, but
  // never by more than half a point, which a text extractor would take
  // for a blank; a wider one starts at its cells and is squeezed to them.
  const double size = 10, cell = 6.02;
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    const DrawnGlyph& g = row[i];
    ASSERT_EQ(g.text, p.text);
    const double span = p.cells * cell / size;
    const bool narrower = std::round(g.advance * 1000) <= span * 1000;
    const double lead = narrower ? std::min((span - g.advance) / 2, 0.05) : 0;
    EXPECT_NEAR(g.x, 36 + p.first_cell * cell + lead * size, 0.002) << p.text;
    EXPECT_NEAR(g.across, narrower ? size : size * span / g.advance, 0.002)
        << p.text;
  }
}

TEST(PdfE2E, LineNumbersEndACellBeforeTheirLines) {
  // Numbers of one and two digits, each right-aligned in the gutter with
  // one blank cell between it and its line's text.
  TempDir dir;
  std::string text;
  for (int i = 0; i < 12; ++i) text += "q\n";
  dir.write("n.c", text);
  RunResult r = run_pdf(dir, {"--pdf", "--line-numbers", "--paper=letter",
                              std::string("--font=") + kFont, "n.c"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<DrawnGlyph> glyphs =
      drawn_glyphs(dir.path() + "/out.pdf", 2);
  const double cell = 6.02;
  int line = 0;
  for (const DrawnGlyph& q : glyphs) {
    if (q.text != "q") continue;
    ++line;
    // The digits on the row of this line's text, before it.
    std::string number;
    std::vector<double> xs;
    for (const DrawnGlyph& g : glyphs) {
      if (g.y == q.y && g.x < q.x && g.text >= "0" && g.text <= "9") {
        number += g.text;
        xs.push_back(g.x);
      }
    }
    ASSERT_EQ(number, std::to_string(line));
    for (size_t i = 0; i < xs.size(); ++i) {
      EXPECT_NEAR(xs[i], q.x - static_cast<double>(xs.size() - i + 1) * cell,
                  0.002)
          << "line " << line << ", digit " << i;
    }
  }
  EXPECT_EQ(line, 12);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Runs vellix as `run_pdf` does, with any block of memory it loses (one
// no pointer reaches at its end) reported on standard error and failing
// the run: under valgrind, or, in a build with AddressSanitizer (which
// valgrind cannot run), bare, as LeakSanitizer checks at exit on its own.
// What fontconfig keeps for the whole run by design, its configuration
// and caches, is still reachable then, and neither counts it.
RunResult run_pdf_checking_leaks(const TempDir& dir,
                                 const std::vector<std::string>& args,
                                 const RunOptions& options) {
  if (kSanitized) return run_pdf(dir, args, options);
  std::vector<std::string> checked = {"--quiet", "--leak-check=full",
                                      "--errors-for-leak-kinds=definite",
                                      "--error-exitcode=99", VELLIX_BINARY};
  checked.insert(checked.end(), args.begin(), args.end());
  RunOptions in_dir = options;
  in_dir.cwd = dir.path();
  in_dir.stdout_path = dir.path() + "/out.pdf";
  in_dir.set_env.emplace("SOURCE_DATE_EPOCH", "1700000000");
  return run_program("/usr/bin/valgrind", checked, in_dir);
}

// A run that reaches owners of memory from a library: the compressor of
// each stream (one per worker, and the writer's own), fontconfig's font
// lists for the main font and the fallbacks, the subsets of TrueType and
// CFF fonts, the shaping libraries; or one that fails part way.
struct LeakCase {
  std::string label;
  std::vector<std::string> args;
  int status;
  std::optional<long long> file_size_limit;
};

void PrintTo(const LeakCase& c, std::ostream* out) { *out << c.label; }

class PdfLeakE2E : public ::testing::TestWithParam<LeakCase> {};

// Each gives the same bytes, messages and status as without the check.
// A case a test of its own, since each takes a second or two under
// valgrind.
TEST_P(PdfLeakE2E, RunLosesNoMemory) {
  const LeakCase& c = GetParam();
  TempDir dir;
  dir.write("mixed.txt",
            "\xe4\xb8\xad \xf0\x9f\x98\x80 x\n"
            "abc \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
            "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\n");
  dir.write("long.c", numbered_lines(4000));
  // Thai, which the main font lacks: its fallback is first chosen while
  // the row is shaped, and the fonts the shaper holds must stay put.
  dir.write("thai.txt",
            "Thai: \xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1"
            "\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5\n");
  const RunOptions options{.file_size_limit = c.file_size_limit};
  RunResult plain = run_pdf(dir, c.args, options);
  ASSERT_EQ(plain.status, c.status) << plain.err;
  const std::string pdf = testing::read_whole_file(dir.path() + "/out.pdf");
  RunResult checked = run_pdf_checking_leaks(dir, c.args, options);
  EXPECT_EQ(checked.err, plain.err);
  EXPECT_EQ(checked.status, c.status);
  EXPECT_EQ(testing::read_whole_file(dir.path() + "/out.pdf"), pdf);
}

const std::string kMonoOption = std::string("--font=") + kFont;

INSTANTIATE_TEST_SUITE_P(
    Runs, PdfLeakE2E,
    ::testing::Values(
        LeakCase{"SystemFallbacksAndShaping", {"--pdf", "mixed.txt"}, 0, {}},
        LeakCase{
            "AFallbackFirstChosenWhileShaping", {"--pdf", "thai.txt"}, 0, {}},
        // The byte listing, which opens neither fontconfig nor zlib.
        LeakCase{"ByteListing", {"long.c", "mixed.txt"}, 0, {}},
        LeakCase{"NamedTrueTypeAndCffFonts",
                 {"--pdf", kMonoOption,
                  "--font=/usr/share/fonts/opentype/noto/"
                  "NotoSansCJK-Regular.ttc",
                  "mixed.txt"},
                 0,
                 {}},
        LeakCase{
            "ManyStreamsWithLineNumbers",
            {"--pdf", "--line-numbers", kMonoOption, "long.c", "mixed.txt"},
            0,
            {}},
        // The PDF's file may not grow past 16 KiB: the run stops at the
        // write that fails, with streams still being compressed.
        LeakCase{"StoppedByAFailingWrite",
                 {"--pdf", kMonoOption, "long.c"},
                 1,
                 16384}),
    [](const ::testing::TestParamInfo<LeakCase>& info) {
      return info.param.label;
    });

// Where the bookmarks and the contents links lead, and each sheet's label,
// as qpdf's JSON gives them: a line "title sheet left" for each bookmark,
// then for each sheet "[label]" and " link y->sheet,left" for each link.
std::string destinations(const std::string& pdf) {
  RunResult json = tool("qpdf", {"--json", "--json-key=outlines",
                                 "--json-key=pages", "--json-key=qpdf", pdf});
  EXPECT_EQ(json.status, 0) << json.err;
  const char* script =
      "import json, sys\n"
      "d = json.load(sys.stdin)\n"
      "pages = [p['object'] for p in d['pages']]\n"
      "objs = d['qpdf'][1]\n"
      "def walk(items):\n"
      "    for i in items:\n"
      "        print(i['title'], i['destpageposfrom1'], '%g' % i['dest'][2])\n"
      "        walk(i['kids'])\n"
      "walk(d['outlines'])\n"
      "for p in d['pages']:\n"
      "    l = p['label'] or {}\n"
      "    out = '[' + l.get('/P', 'u:')[2:] + (str(l['/St']) if '/S' in l "
      "else '') + ']'\n"
      "    for a in objs['obj:' + p['object']]['value'].get('/Annots', []):\n"
      "        r, dest = a['/Rect'], a['/Dest']\n"
      "        out += ' link %g->%d,%g' % (r[0], pages.index(dest[0]) + 1, "
      "dest[2])\n"
      "    print(out)\n";
  RunOptions options;
  options.stdin_bytes = json.out;
  RunResult r = run_program("/usr/bin/python3", {"-c", script}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Each header's page number on each sheet, with the half it stands in
// ("3L", "4R"; "N" on a sheet of one page), as pdftotext -bbox reads them.
std::vector<std::string> headers_by_half(const std::string& pdf, int sheets,
                                         double width, bool halves) {
  std::vector<std::string> out;
  for (int sheet = 1; sheet <= sheets; ++sheet) {
    const auto w = word_middles(pdf, sheet);
    std::string row;
    for (size_t i = 0; i + 2 < w.size(); ++i) {
      if (w[i].first != "Page" || w[i + 1].first != "-") continue;
      row += (row.empty() ? "" : " ") + w[i + 2].first;
      if (halves) row += w[i].second < width / 2 ? "L" : "R";
    }
    out.push_back(row);
  }
  return out;
}

// Every sheet form on Letter and A4: the sheets' count and size, each
// listing page in its sheet and half, the labels, and every bookmark and
// contents link leading to the sheet and half where its file begins.
TEST(PdfE2E, SheetFormsPutEveryPageOnItsSheetAndHalf) {
  TempDir dir;
  // At 20 lines a page: a.c pages 1-4, b.c page 5, c.c pages 6-8.
  dir.write("a.c", numbered_lines(70));
  dir.write("b.c", numbered_lines(5));
  dir.write("c.c", numbered_lines(45));
  struct Paper {
    std::string name;
    double width, height;
    std::string size;  // as pdfinfo gives it, upright
    std::string half;  // where a turned sheet's right half begins
  };
  const Paper papers[] = {
      {"letter", 612, 792, "612 x 792 pts (letter)", "396"},
      {"a4", 595.28, 841.89, "595.28 x 841.89 pts (A4)", "420.95"}};
  struct Case {
    std::vector<std::string> options;
    bool turned, halves;
    std::vector<std::string> headers;  // of each sheet
    // Bookmarks then labels and links, with W for the half's left edge.
    std::string places;
  };
  const std::string marks_one = "a.c 2 0\nb.c 6 0\nc.c 7 0\n";
  const std::string one_up =
      marks_one +
      "[Contents] link 36->2,0 link 36->6,0 link 36->7,0\n"
      "[1]\n[2]\n[3]\n[4]\n[5]\n[6]\n[7]\n[8]\n";
  const std::string two_up =
      "a.c 2 0\nb.c 4 0\nc.c 4 W\n"
      "[Contents] link 36->2,0 link 36->4,0 link 36->4,W\n"
      "[1-2]\n[3-4]\n[5-6]\n[7-8]\n";
  const std::vector<Case> cases = {
      {{}, false, false, {"", "1", "2", "3", "4", "5", "6", "7", "8"}, one_up},
      {{"--landscape"},
       true,
       false,
       {"", "1", "2", "3", "4", "5", "6", "7", "8"},
       one_up},
      {{"--2up"}, true, true, {"", "1L 2R", "3L 4R", "5L 6R", "7L 8R"}, two_up},
      {{"--2up", "--landscape"},
       true,
       true,
       {"", "1L 2R", "3L 4R", "5L 6R", "7L 8R"},
       two_up},
      // b.c begins on sheet 7, a front; c.c would begin on 8, a back.
      {{"--duplex"},
       false,
       false,
       {"", "", "1", "2", "3", "4", "5", "", "6", "7", "8"},
       "a.c 3 0\nb.c 7 0\nc.c 9 0\n"
       "[Contents] link 36->3,0 link 36->7,0 link 36->9,0\n"
       "[blank]\n[1]\n[2]\n[3]\n[4]\n[5]\n[blank]\n[6]\n[7]\n[8]\n"},
      // b.c and c.c begin on the two halves of sheet 5, a front.
      {{"--2up", "--duplex", "--line-numbers"},
       true,
       true,
       {"", "", "1L 2R", "3L 4R", "5L 6R", "7L 8R"},
       "a.c 3 0\nb.c 5 0\nc.c 5 W\n"
       "[Contents] link 36->3,0 link 36->5,0 link 36->5,W\n"
       "[blank]\n[1-2]\n[3-4]\n[5-6]\n[7-8]\n"},
  };
  for (const Paper& paper : papers) {
    for (const Case& c : cases) {
      std::vector<std::string> args = {"--pdf", "--paper=" + paper.name,
                                       std::string("--font=") + kFont, "-20"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      for (const char* name : {"a.c", "b.c", "c.c"}) args.emplace_back(name);
      const std::string what =
          paper.name + " " + ::testing::PrintToString(c.options);
      RunResult r = run_pdf(dir, args);
      ASSERT_EQ(r.status, 0) << what << r.err;
      EXPECT_EQ(r.err, "") << what;
      const std::string pdf = dir.path() + "/out.pdf";
      EXPECT_EQ(tool("qpdf", {"--check", pdf}).status, 0) << what;
      expect_other_renderers_draw(pdf);
      const double width = c.turned ? paper.height : paper.width;
      const double height = c.turned ? paper.width : paper.height;
      EXPECT_EQ(info_field(pdf, "Pages"), std::to_string(c.headers.size()))
          << what;
      std::ostringstream size;
      size << width << " x " << height << " pts";
      const std::string shown = info_field(pdf, "Page size");
      EXPECT_EQ(shown.substr(0, size.str().size()), size.str()) << what;
      if (!c.turned) {
        EXPECT_EQ(shown, paper.size) << what;
      }
      EXPECT_EQ(headers_by_half(pdf, static_cast<int>(c.headers.size()), width,
                                c.halves),
                c.headers)
          << what;
      std::string places = c.places;
      for (size_t at = places.find('W'); at != std::string::npos;
           at = places.find('W'))
        places.replace(at, 1, paper.half);
      // The right half's links begin at its own margin.
      EXPECT_EQ(destinations(pdf), places) << what;
    }
  }
}

// For a print on both sides every file begins on a front, an odd sheet,
// whatever the number of files and their lengths, and nothing else moves:
// the same pages in the same order, only blanks between them.
TEST(PdfE2E, DuplexBeginsEveryFileOnAnOddSheet) {
  for (const int files : {1, 2, 3, 50}) {
    TempDir dir;
    std::vector<std::string> names;
    for (int f = 0; f < files; ++f) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d.c", f);
      names.emplace_back(name);
      dir.write(name, numbered_lines(1 + f * 37 % 90));
    }
    for (const bool two_up : {false, true}) {
      const std::string what = std::to_string(files) + (two_up ? " 2up" : "");
      std::vector<std::string> args = {"--pdf", "-20"};
      if (two_up) args.emplace_back("--2up");
      args.insert(args.end(), names.begin(), names.end());
      ASSERT_EQ(run_pdf(dir, args).status, 0) << what;
      const std::string plain = dir.path() + "/plain.pdf";
      fs::rename(dir.path() + "/out.pdf", plain);
      args.insert(args.begin() + 1, "--duplex");
      RunResult r = run_pdf(dir, args);
      ASSERT_EQ(r.status, 0) << what << r.err;
      const std::string pdf = dir.path() + "/out.pdf";
      EXPECT_EQ(tool("qpdf", {"--check", pdf}).status, 0) << what;
      // Each bookmark's sheet is odd.
      int marks = 0;
      for (const std::string& line : split(destinations(pdf), '\n')) {
        const std::vector<std::string> w = words(line);
        if (w.size() != 3 || w[0][0] != 'f') continue;
        ++marks;
        EXPECT_EQ(std::stoi(w[1]) % 2, 1) << what << ": " << line;
      }
      EXPECT_EQ(marks, files) << what;
      // The contents end on a back. One page a sheet, the sheets that are
      // not blank are those of the plain PDF; two, the pages follow in the
      // same order, some halves on.
      std::vector<std::string> sheets = extracted_sheets(pdf);
      ASSERT_GE(sheets.size(), 2u) << what;
      EXPECT_EQ(sheets[1], "") << what;
      if (!two_up) {
        std::vector<std::string> drawn;
        for (const std::string& sheet : sheets) {
          if (!sheet.empty()) drawn.push_back(sheet);
        }
        EXPECT_EQ(drawn, extracted_sheets(plain)) << what;
      } else {
        auto pages = [](const std::string& file) {
          const int count = std::stoi(info_field(file, "Pages"));
          std::string all;
          for (const std::string& row :
               headers_by_half(file, count, 792, false)) {
            if (!row.empty()) all += row + " ";
          }
          return all;
        };
        EXPECT_EQ(pages(pdf), pages(plain)) << what;
      }
    }
  }
}

// The date in the header of the first listing page of `file` made with
// `env` (and nothing else set): the words between the name and "Page".
std::string header_date(const TempDir& dir, const std::string& file,
                        const std::map<std::string, std::string>& env) {
  RunOptions options{.cwd = dir.path()};
  options.stdout_path = dir.path() + "/dated.pdf";
  options.set_env = env;
  RunResult r = run_vellix({"--pdf", file}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> w =
      words(split(tool("pdftotext", {"-f", "2", "-l", "2", "-raw",
                                     dir.path() + "/dated.pdf", "-"})
                      .out,
                  '\n')[0]);
  std::string date;
  for (size_t k = 1; k < w.size() && w[k] != "Page"; ++k)
    date += (date.empty() ? "" : " ") + w[k];
  return date;
}

// The header shows when the file last changed, to the minute, in the zone
// TZ names; under SOURCE_DATE_EPOCH in UTC and no later than it, so that
// two runs give the same bytes; 1970 and 2100 as they are.
TEST(PdfE2E, HeadersShowTheFilesDate) {
  TempDir dir;
  dir.write("a.c", "x\n");
  auto touch = [&](const std::string& when) {
    ASSERT_EQ(tool("touch", {"-d", when, dir.path() + "/a.c"}).status, 0);
  };
  touch("2027-01-03 19:56:59 UTC");
  struct Case {
    std::map<std::string, std::string> env;
    std::string date;
  };
  const std::vector<Case> cases = {
      {{{"TZ", "UTC"}}, "2027-01-03 19:56"},
      // Zones as POSIX spells them, so that no zone files are needed.
      {{{"TZ", "XST-5:30"}}, "2027-01-04 01:26"},
      {{{"TZ", "YST8"}}, "2027-01-03 11:56"},
      // SOURCE_DATE_EPOCH later than the file: its date, in UTC.
      {{{"TZ", "XST-5:30"}, {"SOURCE_DATE_EPOCH", "1800000000"}},
       "2027-01-03 19:56"},
      // Earlier: the epoch's date in its place.
      {{{"TZ", "XST-5:30"}, {"SOURCE_DATE_EPOCH", "1700000000"}},
       "2023-11-14 22:13"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(header_date(dir, "a.c", c.env), c.date)
        << ::testing::PrintToString(c.env);
  }
  // Two runs under SOURCE_DATE_EPOCH, on either side of the file's date,
  // and in different zones, give the same bytes.
  for (const char* epoch : {"1700000000", "1800000000"}) {
    std::string first;
    for (const char* zone : {"UTC", "XST-5:30"}) {
      header_date(dir, "a.c", {{"TZ", zone}, {"SOURCE_DATE_EPOCH", epoch}});
      const std::string bytes =
          testing::read_whole_file(dir.path() + "/dated.pdf");
      if (first.empty()) first = bytes;
      EXPECT_TRUE(bytes == first) << epoch << " " << zone;
    }
  }
  touch("1970-01-01 00:00 UTC");
  EXPECT_EQ(header_date(dir, "a.c", {{"TZ", "UTC"}}), "1970-01-01 00:00");
  touch("2100-12-31 23:59 UTC");
  EXPECT_EQ(header_date(dir, "a.c", {{"TZ", "UTC"}}), "2100-12-31 23:59");
}

// Standard input, read once, is dated when the run began.
TEST(PdfE2E, StandardInputIsDatedWhenTheRunBegan) {
  TempDir dir;
  auto minute = [](std::time_t t) {
    char text[32];
    std::tm utc{};
    gmtime_r(&t, &utc);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &utc);
    return std::string(text);
  };
  const std::time_t before = std::time(nullptr);
  RunOptions options{.cwd = dir.path()};
  options.stdout_path = dir.path() + "/in.pdf";
  options.set_env = {{"TZ", "UTC"}};
  options.stdin_bytes = "piped\n";
  RunResult r = run_vellix({"--pdf", "/dev/stdin"}, options);
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string header =
      split(tool("pdftotext",
                 {"-f", "2", "-l", "2", "-raw", options.stdout_path, "-"})
                .out,
            '\n')[0];
  EXPECT_TRUE(header == "/dev/stdin " + minute(before) + " Page - 1" ||
              header == "/dev/stdin " + minute(after) + " Page - 1")
      << header;
}

// Two pages a sheet keep 80 columns of text a half, beside the line
// numbers too, at a size that stays legible.
TEST(PdfE2E, TwoUpHalvesHoldEightyColumns) {
  TempDir dir;
  std::string line(80, 'x');
  line[0] = '<';
  line[79] = '>';
  dir.write("w.c", line + "\n" + line + "\n");
  struct Case {
    std::string paper;
    bool numbers;
    std::string size;  // the listing's type, in points
  };
  const Case cases[] = {{"letter", false, "6.7"},
                        {"letter", true, "6.3"},
                        {"a4", false, "7.2"},
                        {"a4", true, "6.8"}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--pdf", "--2up", "--paper=" + c.paper,
                                     std::string("--font=") + kFont};
    if (c.numbers) args.emplace_back("--line-numbers");
    args.emplace_back("w.c");
    const std::string what = c.paper + (c.numbers ? " numbers" : "");
    ASSERT_EQ(run_pdf(dir, args).status, 0) << what;
    const std::string pdf = dir.path() + "/out.pdf";
    // Each 80-column line is one row of the text layer.
    const std::string text =
        tool("pdftotext", {"-f", "2", "-l", "2", "-raw", pdf, "-"}).out;
    EXPECT_EQ(std::count(text.begin(), text.end(), '<'), 2) << what;
    EXPECT_NE(text.find(line + "\n" + line + "\n"), std::string::npos)
        << what << "\n"
        << text;
    const std::string plain = uncompressed(dir, pdf);
    EXPECT_NE(plain.find("/F1 " + c.size + " Tf"), std::string::npos) << what;
  }
}

// The font of each glyph drawn for a character beyond ASCII in `pdf`, as
// mutool's trace gives them: "ở DejaVuSans", one a glyph, the subset's
// tag taken off.
std::vector<std::string> glyph_fonts(const std::string& pdf) {
  RunResult trace = tool("mutool", {"trace", pdf});
  EXPECT_EQ(trace.status, 0) << trace.err;
  std::vector<std::string> out;
  std::string font;
  for (const std::string& line : split(trace.out, '\n')) {
    if (const size_t at = line.find("<span font=\""); at != std::string::npos) {
      const size_t from = at + 12;
      font = line.substr(from, line.find('"', from) - from);
      font = font.substr(font.find('+') + 1);
    } else if (const size_t g = line.find("<g unicode=\"");
               g != std::string::npos) {
      const size_t from = g + 12;
      const std::string text = line.substr(from, line.find('"', from) - from);
      if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x80)
        out.push_back(text + " " + font);
    }
  }
  return out;
}

TEST(PdfE2E, AWordKeepsOneDesignWhereAFontAllows) {
  // WenQuanYi before DejaVu Sans, as fontconfig orders them for DejaVu
  // Sans Mono: the Vietnamese letters came from WenQuanYi between DejaVu
  // letters, and 😀 from DejaVu Sans beside Symbola's emoji.
  const std::vector<std::string> fonts = {
      std::string("--font=") + kFont,
      "--font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "--font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "--font=/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"};
  struct Case {
    const char* text;
    std::vector<std::string> drawn;
  };
  const Case cases[] = {
      // The main font's proportional sibling draws what it lacks.
      {"tr\u1edf Gi\u1ecf", {"\u1edf DejaVuSans", "\u1ecf DejaVuSans"}},
      // A row that is shaped chooses alike.
      {"tr\u1edf \u05e9", {"\u1edf DejaVuSans", "\u05e9 DejaVuSans"}},
      // Emoji side by side come from the font that has them both, in
      // either order; apart, each from its own.
      {"\U0001F600\U0001F389", {"\U0001F600 Symbola", "\U0001F389 Symbola"}},
      {"\U0001F389\U0001F600", {"\U0001F389 Symbola", "\U0001F600 Symbola"}},
      {"\U0001F600 \U0001F389",
       {"\U0001F600 DejaVuSans", "\U0001F389 Symbola"}},
      // Punctuation ends a word.
      {"\U0001F389,\U0001F600",
       {"\U0001F389 Symbola", "\U0001F600 DejaVuSans"}},
      // An ideograph's word: one font has both, as each chose.
      {"\u4e2d\u1edf",
       {"\u4e2d WenQuanYiMicroHei", "\u1edf WenQuanYiMicroHei"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    dir.write("w.txt", std::string(c.text) + "\n");
    std::vector<std::string> args = {"--pdf"};
    args.insert(args.end(), fonts.begin(), fonts.end());
    args.push_back("w.txt");
    RunResult r = run_pdf(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(glyph_fonts(dir.path() + "/out.pdf"), c.drawn);
  }
}

TEST(PdfE2E, EachBoxReadsAsItsOwnCharacter) {
  // Three characters that no font has, each drawn as a box: mutool reads
  // a glyph's text by its glyph, so all three read as the last one's
  // while they shared glyph 0.
  TempDir dir;
  const std::string line = "a\U0010FFFD b\U000F0000 c\U0010FFFD d\U000FFFFD e";
  dir.write("b.txt", line + "\n");
  RunResult r =
      run_pdf(dir, {"--pdf", std::string("--font=") + kFont, "b.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string pdf = dir.path() + "/out.pdf";
  // The letters between the boxes say which box is which.
  auto boxes_of = [](const std::string& text) {
    std::vector<std::string> out;
    for (const char* box : {"\U0010FFFD", "\U000F0000", "\U000FFFFD"}) {
      for (size_t at = text.find(box); at != std::string::npos;
           at = text.find(box, at + 1))
        out.push_back(text.substr(at - 1, 1) + box);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> want = {"a\U0010FFFD", "b\U000F0000",
                                         "c\U0010FFFD", "d\U000FFFFD"};
  RunResult mutool = tool("mutool", {"draw", "-q", "-F", "txt", pdf});
  ASSERT_EQ(mutool.status, 0) << mutool.err;
  EXPECT_EQ(boxes_of(mutool.out), want);
  RunResult poppler = tool("pdftotext", {pdf, "-"});
  ASSERT_EQ(poppler.status, 0) << poppler.err;
  EXPECT_EQ(boxes_of(poppler.out), want);
  RunResult check = tool("qpdf", {"--check", pdf});
  EXPECT_EQ(check.status, 0) << check.out;
}
}  // namespace
}  // namespace vellix::e2e
