#include "text/cell_width.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellix {
namespace {

TEST(CellWidthTest, CharactersTakeTheCellsATerminalGivesThem) {
  struct Case {
    char32_t c;
    CellKind kind;
  };
  // Facts of Unicode 15's data, at the edges of what each rule covers.
  const std::vector<Case> cases = {
      {U'a', CellKind::kOne},
      {0x00AD, CellKind::kOne},  // the soft hyphen is shown
      {0x0300, CellKind::kCombining},
      {0x036F, CellKind::kCombining},
      {0x0370, CellKind::kOne},
      {0x0600, CellKind::kOne},  // a format character that is shown
      {0x0903, CellKind::kOne},  // a spacing mark
      {0x1100, CellKind::kWide},
      {0x115F, CellKind::kWide},  // the Hangul filler, as glibc counts it
      {0x11A8, CellKind::kCombining},
      {0x200B, CellKind::kZero},
      {0x200D, CellKind::kZero},
      {0x2010, CellKind::kOne},
      {0x20DD, CellKind::kCombining},  // an enclosing mark
      {0x231A, CellKind::kWide},       // emoji presentation
      {0x2764, CellKind::kOne},        // emoji only with a selector
      {0x3000, CellKind::kWide},
      {0x303F, CellKind::kOne},
      {0x4E00, CellKind::kWide},
      {0xFE0F, CellKind::kZero},
      {0xFEFF, CellKind::kZero},
      {0xFF01, CellKind::kWide},
      {0xFF61, CellKind::kOne},   // halfwidth forms
      {0x1F1E6, CellKind::kOne},  // a regional indicator, half a flag
      {0x3248, CellKind::kWide},  // wide in glibc
      {0xFFF9, CellKind::kZero},  // a format character
      {0x1F600, CellKind::kWide},
      {0x2FFFD, CellKind::kWide},  // unassigned in plane 2
      {0xE0001, CellKind::kZero},
      {0x10FFFF, CellKind::kOne},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cell_kind(c.c), c.kind) << std::hex << uint32_t{c.c};
}

}  // namespace
}  // namespace vellix
