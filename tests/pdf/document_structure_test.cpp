#include "pdf/document_structure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shown_line.h"

namespace vellix {
namespace {

// A row of a sheet as text, the table row it links to after a "#".
std::string shown_row(const SheetRow& row) {
  std::string text;
  for (size_t i = 0; i < row.count; ++i)
    text += static_cast<char>(row.cells[i].code);
  return row.link < 0 ? text : text + "#" + std::to_string(row.link);
}

TEST(DocumentStructureTest, ContentsLinesLinkToTheirRowsAndTheTitleToNone) {
  // 30 columns and 7 rows a sheet: the title's four rows, then a line a
  // file; a long name wraps short of its number, and a line that would not
  // fit on what is left of a sheet opens the next.
  const std::vector<TableRow> rows = {
      {"a.c", 1, 0},
      {"b.c", 3, 0},
      {std::string(30, 'n'), 12, 0},
      {"d.c", 140, 0},
  };
  std::vector<std::vector<std::string>> sheets;
  lay_out_contents("Contents", rows, 30, 7, [&](const Sheet& sheet) {
    std::vector<std::string>& shown = sheets.emplace_back();
    for (const SheetRow& row : sheet) shown.push_back(shown_row(row));
  });
  const std::vector<std::vector<std::string>> expected = {
      {
          "",
          "",
          "           Contents",
          "",
          "a.c ........................ 1#0",
          "b.c ........................ 3#1",
      },
      {
          "nnnnnnnnnnnnnnnnnnnnnnn#2",
          "nnnnnnn ................... 12#2",
          "d.c ...................... 140#3",
      },
  };
  EXPECT_EQ(sheets, expected);
}

}  // namespace
}  // namespace vellix
