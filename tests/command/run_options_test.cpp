#include "command/run_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/argument_lists.h"
#include "support/memory_host.h"
#include "support/reference_listing.h"
#include "support/run_main.h"
#include "support/usage_text.h"

namespace vellix {
namespace {

using testing::MemoryHost;
using testing::run_main;

TEST(RunOptionsTest, FindsTheFirstWholeWord) {
  struct Case {
    std::vector<std::string> argv;
    std::optional<LongOption> found;
  };
  const std::vector<Case> cases = {
      {{"vellix"}, std::nullopt},
      {{"vellix", "--help"}, LongOption::kHelp},
      {{"vellix", "--version"}, LongOption::kVersion},
      {{"vellix", "a.c", "-60", "--version", "b.c"}, LongOption::kVersion},
      {{"vellix", "--help", "--version"}, LongOption::kHelp},
      {{"vellix", "--version", "x", "--help"}, LongOption::kVersion},
      {{"vellix", "--5", "--x", "-", "--", "-help", "-version"}, std::nullopt},
      {{"vellix", "--help=1", "--HELP", "--versions", " --help"}, std::nullopt},
      {{"--help"}, std::nullopt},  // the program name is not an argument
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const ArgumentList args = testing::typed_words(c.argv);
    EXPECT_EQ(read_run_options(args).answer, c.found)
        << ::testing::PrintToString(c.argv);
  }
}

// A name a directory search found is never an option, whatever it reads.
TEST(RunOptionsTest, SkipsNamesFoundForAPattern) {
  struct Case {
    ArgumentList args;
    std::optional<LongOption> found;
  };
  const std::vector<Case> cases = {
      {{{"vellix", false}, {"--help", true}, {"--version", false}},
       LongOption::kVersion},
      {{{"vellix", false}, {"--help", true}, {"--version", true}},
       std::nullopt},
      {{{"vellix", false}, {"--version", true}, {"--help", false}},
       LongOption::kHelp},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_run_options(c.args).answer, c.found)
        << ::testing::PrintToString(c.args);
  }
}

// The names and page lengths in the order they stood, the PDF's options
// wherever they stood: every font, the last paper.
TEST(RunOptionsTest, OneWalkKeepsTheOrderOfNamesAndPageLengths) {
  using Kind = InputStep::Kind;
  const ArgumentList args =
      testing::typed_words({"vellix", "a.c", "-40", "--font=x.ttf", "b.c", "-0",
                            "--paper=a4", "-x", "--pdf", "--font=y.ttf",
                            "--paper=letter", "-60x", "--line-numbers", "c.c"});
  const RunOptions options = read_run_options(args);
  struct Step {
    Kind kind;
    std::string text;
    int64_t lines_per_page;
  };
  const std::vector<Step> expected = {
      {Kind::kName, "a.c", 0},         {Kind::kPageLength, "-40", 40},
      {Kind::kName, "b.c", 0},         {Kind::kRefused, "-0", 0},
      {Kind::kPageLength, "-60x", 60}, {Kind::kName, "c.c", 0},
  };
  ASSERT_EQ(options.inputs.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(options.inputs[i].kind, expected[i].kind) << i;
    EXPECT_EQ(options.inputs[i].text(), expected[i].text) << i;
    EXPECT_EQ(options.inputs[i].lines_per_page, expected[i].lines_per_page)
        << i;
  }
  EXPECT_TRUE(options.pdf);
  EXPECT_EQ(options.fonts, (std::vector<std::string>{"x.ttf", "y.ttf"}));
  EXPECT_EQ(options.paper, "letter");
  EXPECT_TRUE(options.line_numbers);
  EXPECT_EQ(options.answer, std::nullopt);
}

// A name a directory search found that begins with "-" (`vellix '*'` in a
// folder holding a file "-2") is no option of any kind, and it is not
// listed: the page length stays, the PDF is not asked for.
TEST(RunOptionsTest, FoundNamesBeginningWithADashAreNeitherOptionsNorNames) {
  const ArgumentList args = {
      {"vellix", false},    {"--pdf", true},          {"-2", true},
      {"--paper=a4", true}, {"--line-numbers", true}, {"a", true},
      {"-1x", true}};
  const RunOptions options = read_run_options(args);
  EXPECT_FALSE(options.pdf);
  EXPECT_EQ(options.paper, std::nullopt);
  EXPECT_FALSE(options.line_numbers);
  ASSERT_EQ(options.inputs.size(), 1u);
  EXPECT_EQ(options.inputs[0].text(), "a");

  MemoryHost h;
  const std::string lines = "1\n2\n3\n";
  h.fs.add("a", lines);
  h.fs.add("-2", "minus two\n");
  EXPECT_EQ(vellix_main(args, h.host), 0);
  EXPECT_EQ(h.err.bytes, "");
  EXPECT_EQ(h.out.bytes, testing::reference_listing_at({{"a", lines}}, 55));
}

TEST(RunOptionsTest, AnswerOnStandardOutputAndDoNothingElse) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The answer wins over the words on both sides of it: in the last row the refused -0 before
  // --help gets no message, and the --version after it is not reached.
  const std::vector<Case> cases = {
      {{"--help"}, testing::kHelpText},
      {{"--version"}, testing::kVersionLine},
      {{"a.c", "-0", "missing", "src", "--version"}, testing::kVersionLine},
      {{"-0", "--help", "a.c", "--version"}, testing::kHelpText},
  };
  for (const auto& c : cases) {
    // Both kinds of output are tried because the help is written in pieces on a terminal, and the
    // bytes have to come out the same.
    for (bool terminal : {false, true}) {
      MemoryHost h;
      h.out.kind = terminal ? FileKind::kTerminal : FileKind::kRegular;
      h.fs.add("a.c", "x\n");
      h.fs.files["src"].kind = FileKind::kDirectory;
      h.env.vars["PRT"] = "~E";
      EXPECT_EQ(run_main(h, c.args), 0);
      EXPECT_EQ(h.out.bytes, c.out);
      EXPECT_EQ(h.err.bytes, "");
      // Not even a.c, which exists, is opened: the answer comes before the inputs are counted.
      EXPECT_EQ(h.fs.opens, 0);
    }
  }
}

TEST(RunOptionsTest, WriteErrorIsReportedOnceWithStatus1) {
  struct Case {
    std::string arg;
    size_t capacity;
    bool terminal;
  };
  // On a terminal the help goes out piece by piece: the first pieces fit,
  // a later one fails and the rest are dropped.
  const std::vector<Case> cases = {
      {"--help", 0, false},
      {"--help", 40, true},
      {"--version", 0, false},
      {"--version", 5, true},
  };
  for (const auto& c : cases) {
    MemoryHost h;
    // With room for 5 bytes the version line breaks off partway, and that too has to count as a
    // failed write.
    h.out.capacity = c.capacity;
    h.out.kind = c.terminal ? FileKind::kTerminal : FileKind::kRegular;
    EXPECT_EQ(run_main(h, {c.arg}), 1) << c.arg;
    // The comparison is exact, so a second message for the pieces dropped after the failure would
    // show.
    EXPECT_EQ(h.err.bytes,
              "Vellix: error writing standard output: No space left on "
              "device\r\n")
        << c.arg << " " << c.capacity;
  }
}

TEST(RunOptionsTest, OtherDoubleDashWordsKeepTheirOldMeaning) {
  MemoryHost h;
  h.fs.add("a.c", "x\n");
  EXPECT_EQ(run_main(h, {"--5", "--x", "-", "--a4", "a.c"}), 0);
  EXPECT_EQ(h.err.bytes, "");
  EXPECT_EQ(h.out.bytes.substr(h.out.bytes.size() - 4), "x\r\n\f");
}

// Every long option that the help lists, typed with its last letter twice,
// is named back as the option meant, and one that takes a value is refused
// without it: an option added to the table is checked like the rest.
TEST(RunOptionsTest, EveryListedOptionIsNamedForASlipOfTheKeys) {
  std::vector<std::string> listed;
  write_option_help([&listed](std::string_view line) {
    if (line.starts_with("  --")) {
      listed.emplace_back(line.substr(2, line.find(' ', 2) - 2));
    }
  });
  ASSERT_GE(listed.size(), 7U);
  for (const std::string& option : listed) {
    SCOPED_TRACE(option);
    const size_t equals = option.find('=');
    const std::string name = option.substr(0, equals);
    const std::string slip =
        name + name.back() + (equals == std::string::npos ? "" : "=x");
    const ArgumentList slipped = testing::typed_words({"vellix", slip});
    RunOptions o = read_run_options(slipped);
    ASSERT_EQ(o.near_misses.size(), 1U);
    EXPECT_EQ(o.near_misses[0].word, slip);
    EXPECT_EQ(o.near_misses[0].option, option);
    EXPECT_EQ(o.refused, "");
    const ArgumentList typed = testing::typed_words({"vellix", name});
    RunOptions bare = read_run_options(typed);
    if (equals == std::string::npos) {
      EXPECT_EQ(bare.refused, "");
    } else {
      EXPECT_EQ(bare.refused, name + " takes its value after '=': " + option);
    }
    EXPECT_TRUE(bare.near_misses.empty());
  }
}

}  // namespace
}  // namespace vellix
