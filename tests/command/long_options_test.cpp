/*
 * Tests the search for the two whole-word options that are answered on the spot, first alone and
 * then through complete runs of the command. find_long_option gives the first match in the list or
 * nothing, and vellix_main has to act on it before it opens an input. The complete runs use an
 * in-memory host that records what was written and opened.
 */
#include "command/long_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command/driver.h"
#include "support/argument_lists.h"
#include "support/memory_host.h"
#include "support/usage_text.h"

namespace vellix {
namespace {

using testing::MemoryHost;

int run(MemoryHost& h, std::vector<std::string> args) {
  // Word 0 is the program name and is not searched, so without it the first argument of a case
  // would be passed over.
  args.insert(args.begin(), "vellix");
  return vellix_main(testing::typed_words(args), h.host);
}

TEST(LongOptionsTest, FindsTheFirstWholeWord) {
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
    EXPECT_EQ(find_long_option(testing::typed_words(c.argv)), c.found)
        << ::testing::PrintToString(c.argv);
  }
}

// A name a directory search found is never an option, whatever it reads.
TEST(LongOptionsTest, SkipsNamesFoundForAPattern) {
  struct Case {
    ArgumentList args;
    std::optional<LongOption> found;
  };
  // A found name is skipped and does not end the search: in the first row the found --help is
  // passed over and the typed --version after it answers.
  const std::vector<Case> cases = {
      {{{"vellix", false}, {"--help", true}, {"--version", false}},
       LongOption::kVersion},
      {{{"vellix", false}, {"--help", true}, {"--version", true}},
       std::nullopt},
      {{{"vellix", false}, {"--version", true}, {"--help", false}},
       LongOption::kHelp},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_long_option(c.args), c.found)
        << ::testing::PrintToString(c.args);
  }
}

TEST(LongOptionsTest, AnswerOnStandardOutputAndDoNothingElse) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"--help"}, testing::kUsageText},
      {{"--version"}, testing::kVersionLine},
      {{"a.c", "-0", "missing", "src", "--version"}, testing::kVersionLine},
      {{"-0", "--help", "a.c", "--version"}, testing::kUsageText},
  };
  for (const auto& c : cases) {
    // The answer has to be the same bytes on a terminal, where the help is written in pieces, as
    // in a regular file.
    for (bool terminal : {false, true}) {
      MemoryHost h;
      h.out.kind = terminal ? FileKind::kTerminal : FileKind::kRegular;
      h.fs.add("a.c", "x\n");
      h.fs.files["src"].kind = FileKind::kDirectory;
      // With PRT set, the exact comparison of the output below also shows that the answer carries
      // nothing taken from it.
      h.env.vars["PRT"] = "~E";
      EXPECT_EQ(run(h, c.args), 0);
      EXPECT_EQ(h.out.bytes, c.out);
      EXPECT_EQ(h.err.bytes, "");
      // In a listing run `-0` and the directory src would each draw a message, and a.c would be
      // opened. Here the answer comes first and none of that happens.
      EXPECT_EQ(h.fs.opens, 0);
    }
  }
}

TEST(LongOptionsTest, WriteErrorIsReportedOnceWithStatus1) {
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
    // The sink takes this many bytes in all and then fails, so with 0 even the first write fails.
    h.out.capacity = c.capacity;
    h.out.kind = c.terminal ? FileKind::kTerminal : FileKind::kRegular;
    EXPECT_EQ(run(h, {c.arg}), 1) << c.arg;
    EXPECT_EQ(h.err.bytes,
              "Vellix: error writing standard output: No space left on "
              "device\r\n")
        << c.arg << " " << c.capacity;
  }
}

TEST(LongOptionsTest, OtherDoubleDashWordsKeepTheirOldMeaning) {
  MemoryHost h;
  h.fs.add("a.c", "x\n");
  EXPECT_EQ(run(h, {"--5", "--x", "-", "--helpx", "a.c"}), 0);
  EXPECT_EQ(h.err.bytes, "");
  // The last four bytes are the line's x, its CR LF and the form feed that ends the listing.
  EXPECT_EQ(h.out.bytes.substr(h.out.bytes.size() - 4), "x\r\n\f");
}

}  // namespace
}  // namespace vellix
