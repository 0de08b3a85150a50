#include "pdf/line_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shown_line.h"

namespace vellix {
namespace {

using testing::shown;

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

TEST(LineBuilderTest, WrapsAndCutsNeverSplitACluster) {
  struct Case {
    std::vector<std::string> units;
    size_t columns;
    size_t first_row;  // cells
    size_t cells;      // of the whole line
  };
  const std::string family =  // man, woman, girl joined: six cells
      "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f"
      "\x91\xa7";
  const std::string flag = "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5";  // two cells
  const std::vector<Case> cases = {
      {{"ab" + family}, 4, 2, 8},
      // Read in pieces that end inside the cluster, as long lines are.
      {{"ab\xf0\x9f\x91\xa8", "\xe2\x80\x8d\xf0\x9f\x91\xa9"}, 3, 2, 6},
      {{"ab\xf0\x9f\x91\xa8\xe2\x80\x8d", "\xf0\x9f\x91\xa9"}, 3, 2, 6},
      {{family}, 4, 4, 6},  // wider than the row: cut where the row ends
      {{flag + flag}, 3, 2, 4},
      {{"x" + flag}, 2, 1, 3},
      // A spacing vowel sign goes with its consonant (KA, AA, KHA).
      {{"x\xe0\xa4\x95\xe0\xa4\xbe\xe0\xa4\x96"}, 2, 1, 4},
      // Nothing joins a marker.
      {{"\x01\xcc\x81"}, 1, 1, 2},
      // The tab's blanks end any cluster.
      {{"a\t" + flag}, 8, 8, 10},
  };
  for (const Case& c : cases) {
    const std::vector<PageLine> lines = build(c.units);
    ASSERT_EQ(lines.size(), 1u);
    std::span<const Cell> cells = lines[0].cells;
    if (lines[0].as_text) continue;
    EXPECT_EQ(cells.size(), c.cells) << ::testing::PrintToString(c.units);
    EXPECT_EQ(cells_within(cells, c.columns), c.first_row)
        << ::testing::PrintToString(c.units);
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

// The tab stops of --tab-width, in plain text and in cells alike, counted
// from the physical line's start across a page's end.
TEST(LineBuilderTest, TabStopsFallEveryTabWidthColumns) {
  struct Case {
    int width;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {1, "a\tb\t\tc", "a b  c"},
      {4, "a\tb", "a   b"},
      {4, "abcd\te", "abcd    e"},
      {4, "\xe4\xb8\xad\tx", "\xe4\xb8\xad  x"},
      {8, "a\tb", "a       b"},
      {16, "a\tb", "a               b"},
      {16, "\xff\tb", "[<FF>]            b"},
  };
  for (const Case& c : cases) {
    PageLines lines;
    LineBuilder builder;
    builder.set_tab_width(c.width);
    builder.start_file();
    builder.add_unit(c.text + "\n", &lines);
    ASSERT_EQ(lines.size(), 1u) << c.text;
    EXPECT_EQ(shown(lines.view()[0]), c.shown) << c.width << " " << c.text;
  }
  // A line that goes on over a page keeps its columns.
  PageLines first, second;
  LineBuilder builder;
  builder.set_tab_width(3);
  builder.start_file();
  builder.add_unit("ab", &first);
  builder.start_page();
  builder.add_unit("c\tx\n", &second);
  EXPECT_EQ(shown(second.view()[0]), "c   x");  // "abc" filled a stop
}

TEST(LineBuilderTest, AClusterThatMayGoOnMovesToTheNextPage) {
  struct Case {
    std::string before, after;  // the line's units either side of the page
    std::string first, second;  // its parts on the two pages, as shown
  };
  const std::string man = "\xf0\x9f\x91\xa8", zwj = "\xe2\x80\x8d",
                    woman = "\xf0\x9f\x91\xa9", j = "\xf0\x9f\x87\xaf",
                    p = "\xf0\x9f\x87\xb5";
  const std::vector<Case> cases = {
      // An emoji, and an emoji with its joiner: the joiner is kept.
      {"ab" + man, zwj + woman + "\n", "ab", man + "{200D}" + woman},
      {"ab" + man + zwj, woman + "\n", "ab", man + "{200D}" + woman},
      // Half a flag.
      {"ab" + j, p + "\n", "ab", j + p},
      // A whole flag, or plain text, stays where it is.
      {"ab" + j + p, "c\n", "ab" + j + p, "c"},
      {"abc", "d\n", "abc", "d"},
  };
  for (const Case& c : cases) {
    PageLines first_lines, second_lines;
    LineBuilder builder;
    builder.start_file();
    builder.add_unit(c.before, &first_lines);
    builder.hold_open_cluster(&first_lines);
    builder.start_page();
    builder.add_unit(c.after, &second_lines);
    ASSERT_EQ(first_lines.size(), 1u) << c.before;
    ASSERT_EQ(second_lines.size(), 1u) << c.before;
    EXPECT_EQ(shown(first_lines.view()[0]), c.first) << c.before;
    EXPECT_EQ(shown(second_lines.view()[0]), c.second) << c.before;
    EXPECT_TRUE(second_lines.view()[0].continued);
  }
}

TEST(LineBuilderTest, NamesShowTheirLineFeeds) {
  EXPECT_EQ(shown(line_of_text("a\nb\xff\n")), "a[^J]b[<FF>^J]");
  EXPECT_EQ(shown(line_of_text("")), "");
}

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
