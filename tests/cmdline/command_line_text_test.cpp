/*
 * Table tests for the way from a single command-line string to an argument list. The first test
 * cuts the string into the program name and the text after it; the second runs the whole chain,
 * word splitting and wildcard expansion included, against an in-memory directory.
 */
#include "cmdline/command_line_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/argument_lists.h"
#include "support/memory_directory.h"

namespace vellix {
namespace {

using testing::MemoryDirectory;
using testing::texts;

// A line that opens with a double quote gives a name through the next quote, even with no blank
// after it: `"a b"c d` cuts into `"a b"` and `c d`. Otherwise the first blank ends the name, so
// `a"b c"d e` cuts after `a"b`. A leading blank thus leaves the name empty, and a NUL ends the
// line.
TEST(SplitInvocationName, CutsWhereTheSystemDelimitsTheProgramName) {
  const struct {
    std::string line;
    std::string name;
    std::string text;
  } cases[] = {
      {"vellix -60 *.c", "vellix", "-60 *.c"},
      {"vellix\t \t-60", "vellix", "-60"},
      {R"("C:\Program Files\vellix.exe" a b)",
       R"("C:\Program Files\vellix.exe")", "a b"},
      {R"("a b"c d)", R"("a b")", "c d"},
      {R"(a"b c"d e)", R"(a"b)", R"(c"d e)"},
      {R"("no end a b)", R"("no end a b)", ""},
      {R"("" x)", R"("")", "x"},
      {R"(v\"x y)", R"(v\"x)", "y"},
      {"vellix", "vellix", ""},
      {"vellix   ", "vellix", ""},
      {"", "", ""},
      {"  a b", "", "a b"},
      {std::string("vel\0lix a", 9), "vel", ""},
  };
  for (const auto& c : cases) {
    InvocationParts parts = split_invocation_name(c.line);
    EXPECT_EQ(parts.name, c.name) << c.line;
    EXPECT_EQ(parts.text, c.text) << c.line;
  }
}

TEST(ArgumentsFromCommandLine, SplitsAndExpandsWithDosRules) {
  using Strings = std::vector<std::string>;
  const struct {
    std::string line;
    Strings args;
  } cases[] = {
      {"vellix -60 *.c", {"vellix", "-60", "A.C", "B.C"}},
      {R"(vellix src\*.c "*.c" a:*.c ab:*.c)",
       {"vellix", R"(src\A.C)", R"(src\B.C)", "*.c", "a:A.C", "a:B.C",
        "ab:*.c"}},
      {R"("C:\my dir\vellix.exe" "a b"c)",
       {R"("C:\my dir\vellix.exe")", "a bc"}},
      // Word 0 is a pattern too, unless it begins with a double quote.
      {"v*.exe x", {"A.C", "B.C", "x"}},
      {R"("v*.exe" x)", {R"("v*.exe")", "x"}},
      // With no program name the argument text is not read.
      {"", {R"(C:\bin\vellix.exe)"}},
      {" -60 *.c", {R"(C:\bin\vellix.exe)"}},
  };
  for (const auto& c : cases) {
    // The names are handed over out of order, so A.C before B.C in the results also shows the
    // sort.
    MemoryDirectory search({"B.C", "A.C"});
    EXPECT_EQ(texts(arguments_from_command_line(c.line, R"(C:\bin\vellix.exe)",
                                                search)),
              c.args)
        << c.line;
    // Here no name can hold a wildcard, so no word is looked up.
    EXPECT_TRUE(search.looked_up.empty()) << c.line;
  }
}

}  // namespace
}  // namespace vellix
