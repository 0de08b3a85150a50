/*
 * Checks how a paper name becomes a size in points, and which of several sources gets to name the
 * paper. The lookup by name is pinned first, by the spellings it takes and the sizes it gives. The
 * tests of the choice then lean on it, comparing the chosen paper with what the lookup returns for
 * the expected name. The environment is a map and the system's default paper a lambda, so no
 * result depends on the machine that runs the tests.
 */
#include "pdf/paper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "support/memory_host.h"

namespace vellix {
namespace {

TEST(PaperTest, KnowsLetterAndA4InAnyCase) {
  struct Case {
    const char* name;
    std::optional<double> width;
  };
  // A width of nothing means the name is refused. Only the case of letters is forgiven: a blank
  // before the name or a line feed after it makes it unknown.
  const Case cases[] = {
      {"letter", 612},        {"Letter", 612},    {"LETTER", 612},
      {"a4", 595.276},        {"A4", 595.276},    {"legal", std::nullopt},
      {"a5", std::nullopt},   {"", std::nullopt}, {" a4", std::nullopt},
      {"a4\n", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<PaperSize> paper = paper_named(c.name);
    // Stops here on a mismatch, since a paper found for a refused name would lead to reading an
    // empty width below.
    ASSERT_EQ(paper.has_value(), c.width.has_value()) << c.name;
    if (paper) {
      EXPECT_EQ(paper->width, *c.width) << c.name;
    }
  }
}

TEST(PaperTest, SizesAreInPointsToAThousandth) {
  std::optional<PaperSize> letter = paper_named("letter");
  ASSERT_TRUE(letter);
  EXPECT_EQ(letter->width, 612);
  EXPECT_EQ(letter->height, 792);
  std::optional<PaperSize> a4 = paper_named("a4");
  ASSERT_TRUE(a4);
  // 210 x 297 mm, at 72 points to 25.4 mm.
  EXPECT_NEAR(a4->width, 210 * 72 / 25.4, 0.0005);
  // Half a thousandth is the most that rounding can move a figure: 841.88976 is kept as 841.89.
  EXPECT_NEAR(a4->height, 297 * 72 / 25.4, 0.0005);
  // The stored figure is the one a thousandth-point writer prints.
  EXPECT_EQ(std::round(a4->width * 1000), 595276);
  EXPECT_EQ(std::round(a4->height * 1000), 841890);
}

TEST(PaperTest, OptionThenPapersizeThenSystemThenLetter) {
  const std::string known = " (known sizes: letter, a4)";
  const std::string overrides =
      " (known sizes: letter, a4; --paper=NAME "
      "overrides it)";
  struct Case {
    const char* what;
    std::optional<std::string> option;
    std::optional<std::string> papersize;
    std::optional<std::string> system;
    std::optional<std::string> paper;  // nothing: refused with `error`
    std::string error;
    // True only where neither the option nor PAPERSIZE is given: a bad name in either is refused
    // at once, with no fall to the next source. Empty text counts as a name there and is refused,
    // but from the system it counts as no name and gives letter.
    bool asks_system;
  };
  const Case cases[] = {
      {"the option wins", "a4", "letter", "letter", "a4", "", false},
      {"the option in capitals", "LETTER", "a4", "a4", "letter", "", false},
      {"an unknown option", "legal", "a4", "a4", std::nullopt,
       "unknown paper size: 'legal'" + known, false},
      {"an empty option was typed", "", "a4", "a4", std::nullopt,
       "unknown paper size: ''" + known, false},
      {"PAPERSIZE next", std::nullopt, "A4", "letter", "a4", "", false},
      {"an unknown PAPERSIZE", std::nullopt, "Legal", "a4", std::nullopt,
       "unknown paper size: 'Legal' in PAPERSIZE" + overrides, false},
      {"an empty PAPERSIZE", std::nullopt, "", "a4", std::nullopt,
       "unknown paper size: '' in PAPERSIZE" + overrides, false},
      {"the system next", std::nullopt, std::nullopt, "a4", "a4", "", true},
      {"the system's capitals", std::nullopt, std::nullopt, "Letter", "letter",
       "", true},
      {"an unknown system name", std::nullopt, std::nullopt, "executive",
       std::nullopt,
       "unknown paper size: 'executive' in the system's default paper, "
       "from PAPERCONF or /etc/papersize" +
           overrides,
       true},
      {"no system name", std::nullopt, std::nullopt, std::nullopt, "letter", "",
       true},
      {"an empty system name", std::nullopt, std::nullopt, "", "letter", "",
       true},
  };
  for (const Case& c : cases) {
    testing::MapEnvironment env;
    // Left out of the map when there is none, so that unset and set but empty stay different
    // cases.
    if (c.papersize) env.vars["PAPERSIZE"] = *c.papersize;
    bool asked = false;
    auto system = [&](std::optional<std::string>* name, std::string*) {
      asked = true;
      *name = c.system;
      return true;
    };
    std::string err;
    std::optional<std::string_view> option;
    // Only a view: the text stays owned by the case, which outlives the call.
    if (c.option) option = *c.option;
    std::optional<PaperSize> paper = choose_paper(option, env, system, &err);
    if (c.paper) {
      ASSERT_TRUE(paper) << c.what << ": " << err;
      EXPECT_EQ(paper->width, paper_named(*c.paper)->width) << c.what;
      EXPECT_EQ(paper->height, paper_named(*c.paper)->height) << c.what;
      EXPECT_EQ(err, "") << c.what;
    } else {
      EXPECT_FALSE(paper) << c.what;
      EXPECT_EQ(err, c.error) << c.what;
    }
    EXPECT_EQ(asked, c.asks_system) << c.what;
  }
}

}  // namespace
}  // namespace vellix
