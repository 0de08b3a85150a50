#include "pdf/sheet_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vellix {
namespace {

constexpr PaperSize kLetter{612, 792};
constexpr PaperSize kA4{595.28, 841.89};

TEST(SheetFormTest, SheetsTurnForLandscapeAndTwoUp) {
  struct Case {
    PaperSize paper;
    bool landscape, two_up;
    PaperSize sheet, page;
    double right_half;  // where the second slot begins; 0 for none
  };
  const Case cases[] = {
      {kLetter, false, false, {612, 792}, {612, 792}, 0},
      {kLetter, true, false, {792, 612}, {792, 612}, 0},
      {kLetter, false, true, {792, 612}, {396, 612}, 396},
      // --2up --landscape is --2up.
      {kLetter, true, true, {792, 612}, {396, 612}, 396},
      {kA4, false, true, {841.89, 595.28}, {420.945, 595.28}, 420.945},
      {kA4, true, false, {841.89, 595.28}, {841.89, 595.28}, 0},
  };
  for (const Case& c : cases) {
    const SheetForm form(c.paper, c.landscape, c.two_up, false);
    SCOPED_TRACE(testing::Message()
                 << c.paper.width << " " << c.landscape << " " << c.two_up);
    EXPECT_DOUBLE_EQ(form.sheet().width, c.sheet.width);
    EXPECT_DOUBLE_EQ(form.sheet().height, c.sheet.height);
    EXPECT_DOUBLE_EQ(form.page().width, c.page.width);
    EXPECT_DOUBLE_EQ(form.page().height, c.page.height);
    EXPECT_EQ(form.slots(), c.right_half == 0 ? 1u : 2u);
    EXPECT_DOUBLE_EQ(form.slot_left(0), 0);
    if (c.right_half != 0) {
      EXPECT_DOUBLE_EQ(form.slot_left(1), c.right_half);
      EXPECT_NE(form.divider(), "");
    } else {
      EXPECT_EQ(form.divider(), "");
    }
  }
}

// A file begins on a front: on sheets 1, 3, 5, ... counted from 1, which
// are the even ones counted from 0.
TEST(SheetFormTest, DuplexBlanksPutEveryFileOnAFront) {
  struct Case {
    bool two_up, duplex;
    uint64_t next;
    uint32_t before;  // blanks before a file at `next`
    uint32_t to_end;  // blanks that end a part of `next` slots
  };
  const Case cases[] = {
      // One page a sheet: a blank sheet before a back, and after a front.
      {false, true, 0, 0, 0},
      {false, true, 1, 1, 1},
      {false, true, 2, 0, 0},
      {false, true, 3, 1, 1},
      {false, true, 50, 0, 0},
      // Two a sheet: sheet 0 is slots 0-1, a front; 2-3 a back.
      {true, true, 0, 0, 0},
      {true, true, 1, 0, 3},
      {true, true, 2, 2, 2},
      {true, true, 3, 1, 1},
      {true, true, 4, 0, 0},
      {true, true, 5, 0, 3},
      // Without duplex nothing moves; two a sheet still fill the last.
      {false, false, 1, 0, 0},
      {false, false, 3, 0, 0},
      {true, false, 2, 0, 0},
      {true, false, 3, 0, 1},
  };
  for (const Case& c : cases) {
    const SheetForm form(kLetter, false, c.two_up, c.duplex);
    SCOPED_TRACE(testing::Message()
                 << c.two_up << " " << c.duplex << " " << c.next);
    EXPECT_EQ(form.blanks_before_file(c.next), c.before);
    EXPECT_EQ(form.blanks_to_end(c.next), c.to_end);
    // After the blanks, a file's first slot is on a front.
    if (c.duplex) {
      EXPECT_EQ((c.next + c.before) / form.slots() % 2, 0u);
    }
  }
}

}  // namespace
}  // namespace vellix
