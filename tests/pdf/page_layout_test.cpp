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
  if (line.as_text) return line.text;  // plain cells, a byte each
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
      // Printable runs are taken sixteen bytes at a time: what ends them
      // is found in the last bytes of a unit as in the first.
      {{std::string(15, 'a') + "\n"}, {std::string(15, 'a')}},
      {{std::string(17, 'b') + "\tc\n"}, {std::string(17, 'b') + "       c"}},
      {{std::string(20, 'x') + "\x01y\n"}, {std::string(20, 'x') + "[^A]y"}},
      {{std::string(31, 'z') + "\xc3\xa9\n"},
       {std::string(31, 'z') + "\xc3\xa9"}},
      {{"0123456789abcdefgh", "ij\n"}, {"0123456789abcdefghij"}},
      {{std::string(33, 'q') + "\x7f"}, {std::string(33, 'q') + "[^?]"}},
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

TEST(CellTest, BitsHoldTheCodeWithTheFlagsAboveIt) {
  // The painter tells plain ASCII in one colour from everything else by
  // comparing these numbers: the build's layout of Cell must give them.
  Cell tail{0, false};
  tail.wide_tail = 1;
  Cell joined{'e', true};
  joined.extras = 1;
  const struct {
    Cell cell;
    uint32_t bits;
  } cases[] = {
      {Cell{}, ' '},
      {Cell{'~', false}, '~'},
      {Cell{'^', true}, '^' | kMarkerBit},
      {Cell{0x10FFFF, false}, 0x10FFFF},
      {tail, 1u << 22},
      {joined, 'e' | kMarkerBit | 1u << 23},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_bits(c.cell), c.bits) << c.bits;
}

TEST(LayOutSheetsTest, WideCharactersAreNeverCutBetweenRows) {
  // Five columns: "ab中" then "文" at the fourth and fifth, "字" moves on.
  const PageLine line = line_of_text("ab\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97");
  ASSERT_EQ(line.cells.size(), 8u);
  EXPECT_EQ(rows_for(line.cells, 5), 2);
  EXPECT_EQ(rows_for(line.cells, 3), 4);  // "ab", then each wide one alone
  const auto sheets = lay_out_sheets({&line, 1}, 3, 10);
  ASSERT_EQ(sheets.size(), 1u);
  std::vector<size_t> counts;
  for (const SheetRow& row : sheets[0]) counts.push_back(row.count);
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

TEST(PageLayoutTest, PagesAreSetAsLargeAsFitsOnAsFewSheetsAsHoldThem) {
  const SheetGeometry letter{612, 792, 0.602};
  const SheetGeometry a4{595.28, 841.89, 0.602};
  struct Case {
    const char* paper;
    const SheetGeometry* geometry;
    int lines;
    size_t width;
    int gutter;
    int tenths;
    size_t sheets;
  };
  // Rows need 1.2 times the size; a page is its lines, a header and an
  // empty row, inside half-inch margins (720 by 540 points on Letter,
  // 769.89 by 523.28 on A4).
  const std::vector<Case> cases = {
      {"letter", &letter, 55, 80, 0, 100, 1},
      {"a4", &a4, 55, 80, 0, 100, 1},
      {"letter", &letter, 58, 80, 0, 100, 1},  // 60 rows of 12 points
      {"letter", &letter, 59, 80, 0, 98, 1},   // 720 / (1.2 * 61) = 9.84
      {"letter", &letter, 66, 80, 0, 88, 1},   // 720 / (1.2 * 68) = 8.82
      {"a4", &a4, 66, 80, 0, 94, 1},           // 769.89 / (1.2 * 68) = 9.43
      {"letter", &letter, 100, 80, 0, 58, 1},
      {"a4", &a4, 100, 80, 0, 62, 1},
      {"letter", &letter, 118, 80, 0, 50, 1},
      {"a4", &a4, 126, 80, 0, 50, 1},
      // Past what 5 points hold on one sheet, the page takes two, and is
      // set as large as fits on two: 720 / (1.2 * (2 + 60)) = 9.68.
      {"letter", &letter, 119, 80, 0, 96, 2},
      {"a4", &a4, 127, 80, 0, 97, 2},  // 769.89 / (1.2 * 66) = 9.72
      {"a4", &a4, 200, 80, 0, 62, 2},  // 769.89 / (1.2 * 102) = 6.29
      {"letter", &letter, 300, 80, 0, 58, 3},
      // 200 cells wrap onto 2 rows at 169 columns (5.3 points), 112 rows.
      {"letter", &letter, 55, 200, 0, 53, 1},
      // Lines of 90 cells would wrap at 10 points (89 columns) and not
      // fit; at 9.9 points 90 columns fit and so do the rows.
      {"letter", &letter, 58, 90, 0, 99, 1},
      // A gutter of 5 leaves 81 columns of text on A4 at 10 points; one of
      // 7 would leave 79; at 9.9 points 87 columns leave 80.
      {"a4", &a4, 55, 80, 5, 100, 1},
      {"a4", &a4, 55, 10, 7, 99, 1},
  };
  for (const Case& c : cases) {
    const auto lines = lines_of(c.lines, c.width);
    const PageHeading heading("h", 1);
    const PageFit fit = fit_page(*c.geometry, heading, lines, c.gutter);
    const std::string what =
        std::string(c.paper) + " " + std::to_string(c.lines) + "x" +
        std::to_string(c.width) + " gutter " + std::to_string(c.gutter);
    EXPECT_EQ(fit.tenths, c.tenths) << what;
    EXPECT_EQ(fit.sheets, static_cast<int64_t>(c.sheets)) << what;
    const auto columns =
        static_cast<size_t>(c.geometry->columns_at(fit.tenths));
    const auto header = heading.on_sheet(false).rows(columns);
    const auto later = heading.on_sheet(true).rows(columns);
    const auto sheets =
        lay_out_sheets(lines, columns - static_cast<size_t>(c.gutter),
                       c.geometry->rows_at(fit.tenths), header, later);
    EXPECT_EQ(sheets.size(), c.sheets) << what;
    for (const auto& sheet : sheets) {
      EXPECT_LE(sheet.size(),
                static_cast<size_t>(c.geometry->rows_at(fit.tenths)))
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
  std::vector<PageLine> first(2), later(1);
  first[0].cells.assign(10, Cell{'h', false});
  first[1].cells.assign(7, Cell{'h', false});
  first[1].continued = true;
  append_cells(&later[0].cells, "cont");
  // 10 columns, 6 rows: header (2 rows) and an empty row, then 3 rows.
  const auto sheets = lay_out_sheets(lines, 10, 6, first, later);
  ASSERT_EQ(sheets.size(), 2u);
  std::vector<size_t> counts;
  std::vector<bool> continued;
  std::string kinds;
  std::vector<size_t> places;  // of the text rows: line and cell
  for (const auto& sheet : sheets) {
    for (const SheetRow& row : sheet) {
      counts.push_back(row.count);
      continued.push_back(row.continued);
      kinds += row.kind == RowKind::kHeader ? 'h'
               : row.kind == RowKind::kRule ? '_'
                                            : 't';
      if (row.kind == RowKind::kText) {
        places.push_back(row.line_index);
        places.push_back(row.cell_index);
      }
    }
  }
  // Sheet 1: header 10 + 7, empty, the a's 10 + 10 + 5; sheet 2: "cont",
  // empty, the empty continued line, the c's.
  EXPECT_EQ(counts, (std::vector<size_t>{10, 7, 0, 10, 10, 5, 4, 0, 0, 10}));
  EXPECT_EQ(continued, (std::vector<bool>{false, true, false, false, true, true,
                                          false, false, true, false}));
  EXPECT_EQ(kinds, "hh_ttth_tt");
  EXPECT_EQ(places, (std::vector<size_t>{0, 0, 0, 10, 0, 20, 1, 0, 2, 0}));
}

// The rows of a split line as text, "|" before each row that goes on from
// the one before.
std::vector<std::string> shown_rows(const SplitLine& line, size_t columns) {
  std::vector<std::string> rows;
  for (const PageLine& row : line.rows(columns))
    rows.push_back((row.continued ? "|" : "") + shown(row));
  return rows;
}

TEST(PageLayoutTest, NamesWrapShortOfTheirNumbersWhichEndAtTheRightMargin) {
  struct Case {
    std::string left;
    std::string right;
    bool dots;
    size_t columns;
    std::vector<std::string> rows;
  };
  const std::string y30(30, 'y');
  const std::vector<Case> cases = {
      {"a.c", "Page - 1", false, 20, {"a.c         Page - 1"}},
      {"a.c", "12", true, 20, {"a.c ............. 12"}},
      // Characters, not bytes, are counted: both numbers end at column 20.
      {"u.txt", "1", true, 20, {"u.txt ............ 1"}},
      {"\xc3\xbc-\xc3\xa9.txt",
       "1",
       true,
       20,
       {"\xc3\xbc-\xc3\xa9.txt .......... 1"}},
      // Two blanks at least before a header's number, and a blank, three
      // dots and a blank before a contents number: a name that leaves less
      // room wraps, every row of it short of the number's column.
      {std::string(10, 'n'), "Page - 1", false, 20, {"nnnnnnnnnn  Page - 1"}},
      {std::string(11, 'n'),
       "Page - 1",
       false,
       20,
       {"nnnnnnnnnn", "|n           Page - 1"}},
      {y30,
       "Page - 10",
       false,
       20,
       {"yyyyyyyyy", "|yyyyyyyyy", "|yyyyyyyyy", "|yyy        Page - 10"}},
      {std::string(11, 'n'), "1092", true, 20, {"nnnnnnnnnnn ... 1092"}},
      {std::string(25, 'n'),
       "1092",
       true,
       20,
       {"nnnnnnnnnnn", "|nnnnnnnnnnn", "|nnn ........... 1092"}},
      {"", "3", true, 10, {" ....... 3"}},
      // Too narrow to keep the number's column: each part on its own rows.
      {"abcdefghij",
       "Page - 10",
       false,
       8,
       {"abcdefgh", "|ij", "|Page - 1", "|0"}},
  };
  for (const Case& c : cases) {
    SplitLine line;
    line.left = line_of_text(c.left).cells;
    append_cells(&line.right, c.right);
    line.dot_leaders = c.dots;
    const std::string what =
        c.left + " / " + c.right + " at " + std::to_string(c.columns);
    EXPECT_EQ(shown_rows(line, c.columns), c.rows) << what;
    EXPECT_EQ(line.row_count(c.columns), static_cast<int64_t>(c.rows.size()))
        << what;
  }
  // A page's later sheets say that they go on.
  const PageHeading heading("f.c", 7);
  EXPECT_EQ(shown_rows(heading.on_sheet(false), 30),
            (std::vector<std::string>{"f.c                   Page - 7"}));
  EXPECT_EQ(shown_rows(heading.on_sheet(true), 30),
            (std::vector<std::string>{"f.c       Page - 7 (continued)"}));
}

}  // namespace
}  // namespace vellix

namespace vellix {
namespace {

TEST(PageLinesTest, ALineCutAtASheetKeepsTheMarksOfItsRest) {
  // "ae\u0301i\u0308" then the first two cells go to an earlier sheet:
  // the accent on e goes with them, the diaeresis stays on i.
  PageLines lines;
  PageLine& line = lines.add();
  line = line_of_text("ae\xcc\x81i\xcc\x88o");
  ASSERT_EQ(line.extras.size(), 2u);
  lines.drop_front(0, 2);
  const PageLine& rest = lines.view().front();
  EXPECT_TRUE(rest.continued);
  ASSERT_EQ(rest.cells.size(), 2u);
  ASSERT_EQ(rest.extras.size(), 1u);
  EXPECT_EQ(rest.extras[0].cell, 0u);
  EXPECT_EQ(rest.extras[0].code, 0x308u);
  EXPECT_TRUE(rest.extras[0].drawn);
}

}  // namespace
}  // namespace vellix
