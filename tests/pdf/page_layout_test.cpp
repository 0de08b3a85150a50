#include "pdf/page_layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/reference_pdf_text.h"

namespace vellix {
namespace {

// A line's cells as text, each run of markers in brackets; a wide
// character's tail shows as nothing, a combining mark after its cell, an
// invisible character after its cell as its number in braces.
std::string shown(const PageLine& line) {
  std::string text;
  bool marker = false;
  for (size_t i = 0; i < line.cells.size(); ++i) {
    const Cell& cell = line.cells[i];
    if (cell.marker != marker) text += cell.marker ? "[" : "]";
    marker = cell.marker;
    if (!cell.wide_tail) text += testing::reference_utf8(cell.code);
    for (const CellExtra& extra : line.extras) {
      if (extra.cell != i) continue;
      char hex[16];
      std::snprintf(hex, sizeof hex, "{%04X}",
                    static_cast<unsigned>(extra.code));
      text += extra.drawn ? testing::reference_utf8(extra.code) : hex;
    }
  }
  if (marker) text += "]";
  return text;
}

std::vector<PageLine> build(const std::vector<std::string>& units) {
  PageLines lines;
  LineBuilder builder;
  builder.start_file();
  for (const std::string& unit : units) builder.add_unit(unit, &lines);
  builder.end_file(&lines);
  return {lines.view().begin(), lines.view().end()};
}

TEST(LineBuilderTest, ShowsEveryByteOnTheGrid) {
  struct Case {
    std::vector<std::string> units;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {{"a\tb\n"}, {"a       b"}},
      {{"\t\tc\n"}, {"                c"}},
      {{"12345678\tx\n"}, {"12345678        x"}},
      // A physical line in several units: its columns run on.
      {{"abc", "\tx\n"}, {"abc     x"}},
      {{"ab", "c\n", "d\n"}, {"abc", "d"}},
      // A character split between units is whole.
      {{"\xc3", "\xa9\n"}, {"\xc3\xa9"}},
      {{"\xf0\x9f", "\x98\x80!\n"}, {"\xf0\x9f\x98\x80!"}},
      {{"\xe2\x82\xac \xf4\x8f\xbf\xbf\n"}, {"\xe2\x82\xac \xf4\x8f\xbf\xbf"}},
      // Bytes that are not UTF-8, one marker each.
      {{"a\xff"
        "b\n"},
       {"a[<FF>]b"}},
      {{"\xe2\x82\n"}, {"[<E2><82>]"}},
      {{"\xc0\xaf\n"}, {"[<C0><AF>]"}},
      {{"\xed\xa0\x80\n"}, {"[<ED><A0><80>]"}},
      {{"\xf4\x90\x80\x80\n"}, {"[<F4><90><80><80>]"}},
      {{"\xf0\x9f\x98"
        "A\n"},
       {"[<F0><9F><98>]A"}},
      {{"\x80\n"}, {"[<80>]"}},
      {{"end \xe2"}, {"end [<E2>]"}},
      // Control characters in caret form, C1 controls by number.
      {{"ff\x0cx\n"}, {"ff[^L]x"}},
      {{std::string("n\0l\n", 4)}, {"n[^@]l"}},
      {{"\x1b[0m\x7f\r\n"}, {"[^[][0m[^?^M]"}},
      {{"\xc2\x85\xc2\x9f\xc2\xa0\n"}, {"[<U+0085><U+009F>]\xc2\xa0"}},
      {{"\n", "\n"}, {"", ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const PageLine& line : build(c.units)) got.push_back(shown(line));
    EXPECT_EQ(got, c.lines) << ::testing::PrintToString(c.units);
  }
}

TEST(LineBuilderTest, CountsCellsAsATerminalDoes) {
  struct Case {
    std::string text;
    std::string shown;
    size_t cells;
  };
  const std::vector<Case> cases = {
      // Chinese, Korean, fullwidth forms and emoji take two cells each.
      {"\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87", 4},
      {"\xed\x95\x9c!", "\xed\x95\x9c!", 3},
      {"\xef\xbc\xa1", "\xef\xbc\xa1", 2},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", 2},
      // Combining accents join the cell before; one that starts a line
      // stands alone.
      {"cafe\xcc\x81", "cafe\xcc\x81", 4},
      {"a\xcc\x88\xcc\xb2"
       "b",
       "a\xcc\x88\xcc\xb2"
       "b",
       2},
      {"\xe4\xb8\xad\xcc\x81", "\xe4\xb8\xad\xcc\x81", 2},
      {"\xcc\x81x", "\xcc\x81x", 2},
      // Joiners, spaces of no width and variation selectors take no cell;
      // a byte order mark at the start of a line is dropped.
      {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9",
       "\xf0\x9f\x91\xa8{200D}\xf0\x9f\x91\xa9", 4},
      {"a\xe2\x80\x8b"
       "b",
       "a{200B}b", 2},
      {"\xe2\x9d\xa4\xef\xb8\x8f", "\xe2\x9d\xa4{FE0F}", 1},
      {"\xef\xbb\xbfint", "int", 3},
      // Tabs stop at every eighth cell, counting wide characters as two.
      {"\xe4\xb8\xad\tx", "\xe4\xb8\xad      x", 9},
      {"e\xcc\x81\tx", "e\xcc\x81       x", 9},
  };
  for (const Case& c : cases) {
    const PageLine line = line_of_text(c.text);
    EXPECT_EQ(shown(line), c.shown) << c.text;
    EXPECT_EQ(line.cells.size(), c.cells) << c.text;
  }
}

TEST(LayOutSheetsTest, WideCharactersAreNeverCutBetweenRows) {
  // Five columns: "ab中" then "文" at the fourth and fifth, "字" moves on.
  const PageLine line = line_of_text("ab\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97");
  ASSERT_EQ(line.cells.size(), 8u);
  EXPECT_EQ(rows_for(line, 5), 2);
  EXPECT_EQ(rows_for(line, 3), 4);  // "ab", then each wide one alone
  const auto sheets = lay_out_sheets({&line, 1}, 3, 10);
  ASSERT_EQ(sheets.size(), 1u);
  std::vector<size_t> counts;
  for (const Row& row : sheets[0]) counts.push_back(row.count);
  EXPECT_EQ(counts, (std::vector<size_t>{2, 2, 2, 2}));
}

TEST(LineBuilderTest, NumbersLinesAndMarksThoseThatGoOnFromTheLastPage) {
  PageLines first_lines, second_lines;
  LineBuilder builder;
  builder.start_file();
  builder.add_unit("one\n", &first_lines);
  builder.add_unit("two", &first_lines);
  builder.start_page();
  builder.add_unit("\tx\n", &second_lines);
  builder.add_unit("three\n", &second_lines);
  const auto first = first_lines.view();
  const auto second = second_lines.view();
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(first[1].number, 2);
  EXPECT_FALSE(first[1].continued);
  EXPECT_EQ(shown(second[0]), "     x");  // the tab stops as on one line
  EXPECT_EQ(second[0].number, 2);
  EXPECT_TRUE(second[0].continued);
  EXPECT_EQ(second[1].number, 3);
  EXPECT_FALSE(second[1].continued);
}

std::vector<PageLine> lines_of(int count, size_t width) {
  std::vector<PageLine> lines(static_cast<size_t>(count));
  for (PageLine& line : lines) line.cells.assign(width, Cell{'x', false});
  return lines;
}

TEST(LineBuilderTest, NamesShowTheirLineFeeds) {
  EXPECT_EQ(shown(line_of_text("a\nb\xff\n")), "a[^J]b[<FF>^J]");
  EXPECT_EQ(shown(line_of_text("")), "");
}

TEST(PageLayoutTest, PagesAreSetAsLargeAsFitsDownToFivePoints) {
  const SheetGeometry letter{612, 792, 0.602};
  const SheetGeometry a4{595.28, 841.89, 0.602};
  struct Case {
    const char* paper;
    const SheetGeometry* geometry;
    int lines;
    size_t width;
    int tenths;
    size_t sheets;
  };
  // Rows need 1.2 times the size; a page is its lines, a header and an
  // empty row, inside half-inch margins (720 by 540 points on Letter,
  // 769.89 by 523.28 on A4).
  const std::vector<Case> cases = {
      {"letter", &letter, 55, 80, 100, 1},
      {"a4", &a4, 55, 80, 100, 1},
      {"letter", &letter, 58, 80, 100, 1},  // 60 rows of 12 points
      {"letter", &letter, 59, 80, 98, 1},   // 720 / (1.2 * 61) = 9.84
      {"letter", &letter, 66, 80, 88, 1},   // 720 / (1.2 * 68) = 8.82
      {"a4", &a4, 66, 80, 94, 1},           // 769.89 / (1.2 * 68) = 9.43
      {"letter", &letter, 100, 80, 58, 1},
      {"a4", &a4, 100, 80, 62, 1},
      {"letter", &letter, 118, 80, 50, 1},
      {"a4", &a4, 126, 80, 50, 1},
      {"letter", &letter, 119, 80, 50, 2},  // past 5 points: two sheets
      {"a4", &a4, 127, 80, 50, 2},
      {"letter", &letter, 300, 80, 50, 3},
      // 200 cells wrap onto 2 rows at 169 columns (5.3 points), 112 rows.
      {"letter", &letter, 55, 200, 53, 1},
      // Lines of 90 cells would wrap at 10 points (89 columns) and not
      // fit; at 9.9 points 90 columns fit and so do the rows.
      {"letter", &letter, 58, 90, 99, 1},
  };
  for (const Case& c : cases) {
    const auto lines = lines_of(c.lines, c.width);
    PageLine header;
    append_cells(&header.cells, "h");
    const int tenths = fit_size(*c.geometry, header.cells.size(), lines);
    const std::string what = std::string(c.paper) + " " +
                             std::to_string(c.lines) + "x" +
                             std::to_string(c.width);
    EXPECT_EQ(tenths, c.tenths) << what;
    const auto sheets =
        lay_out_sheets(lines, c.geometry->columns_at(tenths),
                       c.geometry->rows_at(tenths), &header, &header);
    EXPECT_EQ(sheets.size(), c.sheets) << what;
    for (const auto& sheet : sheets) {
      EXPECT_LE(sheet.size(), static_cast<size_t>(c.geometry->rows_at(tenths)))
          << what;
    }
  }
  EXPECT_GE(letter.columns_at(100), 80);
  EXPECT_GE(a4.columns_at(100), 80);
  EXPECT_EQ(contents_size(letter), 100);
  EXPECT_EQ(contents_size(a4), 100);
}

TEST(PageLayoutTest, LongLinesWrapAndSheetsOpenWithTheirHeaders) {
  std::vector<PageLine> lines = lines_of(3, 0);
  lines[0].cells.assign(25, Cell{'a', false});
  lines[1].continued = true;  // goes on from the last page, and is empty
  lines[2].cells.assign(10, Cell{'c', false});
  PageLine first, later;
  append_cells(&first.cells, "header that wraps");  // 17 cells
  append_cells(&later.cells, "cont");
  // 10 columns, 6 rows: header (2 rows) and an empty row, then 3 rows.
  const auto sheets = lay_out_sheets(lines, 10, 6, &first, &later);
  ASSERT_EQ(sheets.size(), 2u);
  std::vector<size_t> counts;
  std::vector<bool> continued;
  for (const auto& sheet : sheets) {
    for (const Row& row : sheet) {
      counts.push_back(row.count);
      continued.push_back(row.continued);
    }
  }
  // Sheet 1: header 10 + 7, empty, the a's 10 + 10 + 5; sheet 2: "cont",
  // empty, the empty continued line, the c's.
  EXPECT_EQ(counts, (std::vector<size_t>{10, 7, 0, 10, 10, 5, 4, 0, 0, 10}));
  EXPECT_EQ(continued, (std::vector<bool>{false, true, false, false, true, true,
                                          false, false, true, false}));
}

}  // namespace
}  // namespace vellix
