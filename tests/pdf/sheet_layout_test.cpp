#include "pdf/sheet_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shown_line.h"

namespace vellix {
namespace {

using testing::shown;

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

std::vector<PageLine> lines_of(int count, size_t width) {
  std::vector<PageLine> lines(static_cast<size_t>(count));
  for (PageLine& line : lines) line.cells.assign(width, Cell{'x', false});
  return lines;
}

TEST(SheetLayoutTest, PagesAreSetAsLargeAsFitsOnAsFewSheetsAsHoldThem) {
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

TEST(SheetLayoutTest, LongLinesWrapAndSheetsOpenWithTheirHeaders) {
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

TEST(SheetLayoutTest, TheGutterHoldsFourDigitsAndWidensForMore) {
  const struct {
    int64_t largest;
    int gutter;  // the digits and the blank after them
  } cases[] = {{0, 5},       {1, 5},
               {10, 5},      {9999, 5},
               {10000, 6},   {10001, 6},
               {99999, 6},   {100000, 7},
               {1000000, 8}, {int64_t{1} << 40, 14}};
  for (const auto& c : cases) {
    // The largest number counts wherever it stands among the lines.
    std::vector<PageLine> lines(3);
    lines[0].number = 7;
    lines[1].number = c.largest;
    lines[2].number = 3;
    EXPECT_EQ(gutter_for(lines), c.gutter) << c.largest;
  }
}

// The rows of a split line as text, "|" before each row that goes on from
// the one before.
std::vector<std::string> shown_rows(const SplitLine& line, size_t columns) {
  std::vector<std::string> rows;
  for (const PageLine& row : line.rows(columns))
    rows.push_back((row.continued ? "|" : "") + shown(row));
  return rows;
}

TEST(SheetLayoutTest, NamesWrapShortOfTheirNumbersWhichEndAtTheRightMargin) {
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

// The file's date stands in the middle of the header's last row when it
// leaves two blanks either side; else before the page number, and the
// name wraps short of both.
TEST(SheetLayoutTest, TheDateStandsInTheMiddleOrElseBeforeThePage) {
  struct Case {
    std::string name;
    size_t columns;
    std::vector<std::string> rows;
  };
  const std::string date = "2027-01-03 19:56";
  const std::vector<Case> cases = {
      {"a.c", 40, {"a.c         2027-01-03 19:56    Page - 7"}},
      // The name ends two blanks short of the middle: still there.
      {"src/abcd.c", 40, {"src/abcd.c  2027-01-03 19:56    Page - 7"}},
      // One more and the date joins the page number.
      {"src/abcde.c", 40, {"src/abcde.c   2027-01-03 19:56  Page - 7"}},
      // A name over two rows, broken after its "." in the last third: the
      // date is in the middle of the last row.
      {"src/pdf/document_structure_of_listings.cpp",
       50,
       {"src/pdf/document_structure_of_listings.",
        "|cpp" + std::string(14, ' ') + date + std::string(9, ' ') +
            "Page - 7"}},
      // Narrower than the date and the page together: each has rows of its
      // own.
      {"a.c", 20, {"a.c", "|2027-01-03 19:56  Pa", "|ge - 7"}},
  };
  for (const Case& c : cases) {
    const PageHeading heading(c.name, 7, date);
    const SplitLine& line = heading.on_sheet(false);
    EXPECT_EQ(shown_rows(line, c.columns), c.rows) << c.name;
    EXPECT_EQ(line.row_count(c.columns), static_cast<int64_t>(c.rows.size()))
        << c.name;
  }
  // Without a date the header is as it was.
  EXPECT_EQ(
      shown_rows(PageHeading("a.c", 7).on_sheet(false), 40),
      (std::vector<std::string>{"a.c                             Page - 7"}));
}

}  // namespace
}  // namespace vellix
