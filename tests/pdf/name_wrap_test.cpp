#include "pdf/name_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellix {
namespace {

// The rows that `name` breaks into at `columns`, joined by "|".
std::string rows_of(const std::vector<Cell>& cells, size_t columns) {
  std::string out;
  std::span<const Cell> rest(cells);
  while (!rest.empty()) {
    const size_t n = name_row_cells(rest, columns);
    if (!out.empty()) out += "|";
    for (size_t i = 0; i < n; ++i) {
      out += rest[i].marker ? '^' : static_cast<char>(rest[i].code);
    }
    rest = rest.subspan(n);
  }
  return out;
}

TEST(NameWrapTest, BreaksAfterPunctuationInTheRowsLastThird) {
  struct Case {
    const char* name;
    size_t columns;
    const char* rows;
  };
  const Case cases[] = {
      // Fits: one row, however it is punctuated.
      {"src/pdf/x.cpp", 13, "src/pdf/x.cpp"},
      {"", 5, ""},
      // Each of the four breaks, the last one in the last third winning.
      {"aaaaaaa/bbbbbbb", 9, "aaaaaaa/|bbbbbbb"},
      {"aaaaaaa_bbbbbbb", 9, "aaaaaaa_|bbbbbbb"},
      {"aaaaaaa-bbbbbbb", 9, "aaaaaaa-|bbbbbbb"},
      {"aaaaaaa.bbbbbbb", 9, "aaaaaaa.|bbbbbbb"},
      {"aaaa/aa/bbbbbbb", 9, "aaaa/aa/|bbbbbbb"},
      // The break at the row's very end, and at the start of its last
      // third (6 of 9).
      {"aaaaaaaa/bbbbbb", 9, "aaaaaaaa/|bbbbbb"},
      {"aaaaa/bbbbbbbbb", 9, "aaaaa/|bbbbbbbbb"},
      // Before the last third: cut where the row is full.
      {"aaaa/bbbbbbbbbb", 9, "aaaa/bbbb|bbbbbb"},
      {"abcdefghijklmnop", 9, "abcdefghi|jklmnop"},
      // A break just past the row is not on it.
      {"aaaaaaaaa/bbbbb", 9, "aaaaaaaaa|/bbbbb"},
      // Every row breaks by the same rule.
      {"src/pdf/pdf_listing_writer.cpp", 12,
       "src/pdf/pdf_|listing_|writer.cpp"},
      // A one-column row still moves on.
      {"a/b", 1, "a|/|b"},
  };
  for (const Case& c : cases) {
    std::vector<Cell> cells;
    append_cells(&cells, c.name);
    EXPECT_EQ(rows_of(cells, c.columns), c.rows) << c.name << " " << c.columns;
  }
}

TEST(NameWrapTest, AMarkerIsNoBreakAndAWideCharacterIsNotCut) {
  // "^-" stands for a control byte shown as a marker: no break after it.
  std::vector<Cell> cells;
  append_cells(&cells, "aaaaaaa-bbbbbbb");
  cells[7].marker = 1;
  EXPECT_EQ(rows_of(cells, 9), "aaaaaaa^b|bbbbbb");
  // A wide character across the row's end goes whole to the next row.
  std::vector<Cell> wide;
  append_cells(&wide, "aaaaaaaaww");
  wide[8].code = 'W';
  wide[9].code = 'W';
  wide[9].wide_tail = 1;
  EXPECT_EQ(rows_of(wide, 9), "aaaaaaaa|WW");
}

}  // namespace
}  // namespace vellix
