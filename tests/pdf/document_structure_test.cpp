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

// A sheet of two pages is labelled by both halves, from the label ranges
// of its slots.
TEST(DocumentStructureTest, TwoUpLabelsNameBothHalves) {
  std::vector<LabelRange> ranges;
  // Pages 1-3, page 4 over three sheets, a blank, page 5 and 6, two blanks.
  for (uint32_t slot = 0; slot < 3; ++slot)
    add_label(&ranges, slot, slot + 1, 1);
  for (int64_t sheet = 1; sheet <= 3; ++sheet)
    add_label(&ranges, static_cast<uint32_t>(2 + sheet), 4, sheet);
  add_blank_label(&ranges, 6);
  add_label(&ranges, 7, 5, 1);
  add_label(&ranges, 8, 6, 1);
  add_blank_label(&ranges, 9);
  add_blank_label(&ranges, 10);
  EXPECT_EQ(ranges.size(), 5u);  // 1-4, 4 sheets 2-3, blank, 5-6, blank
  auto at = [&](uint32_t slot) {
    size_t r = 0;
    while (r + 1 < ranges.size() && ranges[r + 1].first <= slot) ++r;
    return slot_label(ranges[r], slot);
  };
  std::vector<std::string> labels;
  for (uint32_t slot = 0; slot + 1 <= 10; slot += 2) {
    const SlotLabel right = at(slot + 1);
    labels.push_back(two_up_label(at(slot), &right));
  }
  const SlotLabel last = at(10);
  labels.push_back(two_up_label(last, nullptr));
  labels.push_back(two_up_label(at(4), nullptr));
  EXPECT_EQ(labels,
            (std::vector<std::string>{"1-2", "3-4", "4, sheets 2-3", "blank-5",
                                      "6-blank", "blank", "4, sheet 2"}));
}

}  // namespace
}  // namespace vellix
