/*
 * Checks how an argument vector that a shell may already have expanded becomes the argument list.
 * Word 0 is kept, or replaced by the program file; a later word with a wildcard is searched for
 * only when no entry bears that very name. The in-memory directory records lookups and searches,
 * so the tests see what was asked as well as what came back. The last test carries the list on
 * into the command.
 */
#include "cmdline/received_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "command/driver.h"
#include "support/argument_lists.h"
#include "support/memory_directory.h"
#include "support/memory_host.h"
#include "support/usage_text.h"

namespace vellix {
namespace {

using Strings = std::vector<std::string>;
using testing::MemoryDirectory;
using testing::texts;

ArgumentList received(std::vector<const char*> argv,
                      MemoryDirectory& directory) {
  int argc = static_cast<int>(argv.size());
  // argc is taken before this, so the terminator is not counted, as for main. An empty vector
  // gives argc 0 and a null argv[0].
  argv.push_back(nullptr);
  return expand_received_arguments(argc, argv.data(), "/usr/bin/vellix",
                                   directory);
}

TEST(ExpandReceivedArguments, WordZeroIsNeverAPattern) {
  MemoryDirectory directory({"A.C"});
  ArgumentList list =
      received({"/bin/v*", "src/*.c", "-60", "a\\*"}, directory);
  EXPECT_EQ(list, (ArgumentList{{"/bin/v*", false},
                                {"src/A.C", true},
                                {"-60", false},
                                {"A.C", true}}));
  EXPECT_EQ(directory.patterns, (Strings{"src/*.c", "a\\*"}));
}

TEST(ExpandReceivedArguments, MissingNameIsTheProgramFile) {
  MemoryDirectory directory({"A.C"});
  EXPECT_EQ(texts(received({}, directory)), Strings{"/usr/bin/vellix"});
  // An empty word 0 counts as missing too.
  EXPECT_EQ(texts(received({"", "a.c"}, directory)),
            (Strings{"/usr/bin/vellix", "a.c"}));
  EXPECT_TRUE(directory.patterns.empty());
}

// The shell has expanded `*` to `x*` and `xyz` already: both are names.
TEST(ExpandReceivedArguments, WordNamingAnEntryIsThatName) {
  MemoryDirectory directory({"xyz", "x*", "-?"});
  // The directory reports its names whatever the pattern, so x?z brings back all three, sorted.
  // The same text can then stand twice with different marks: x* as typed is false, x* as found is
  // true.
  ArgumentList list = received({"vellix", "x*", "xyz", "-?", "x?z"}, directory);
  EXPECT_EQ(list, (ArgumentList{{"vellix", false},
                                {"x*", false},
                                {"xyz", false},
                                {"-?", false},
                                {"-?", true},
                                {"x*", true},
                                {"xyz", true}}));
  // Only a word with a wildcard is looked up, and only x?z names nothing.
  EXPECT_EQ(directory.looked_up, (Strings{"x*", "-?", "x?z"}));
  EXPECT_EQ(directory.patterns, Strings{"x?z"});
}

// A file named "--help" that `*` finds is no option and is not listed; the
// run lists what else there is.
TEST(ExpandReceivedArguments, FoundNamesAreNeverLongOptions) {
  // Each run gets a fresh host with the same files, so two results can differ only through the
  // argument list.
  auto run = [](const ArgumentList& args) {
    testing::MemoryHost h;
    h.fs.add("--help", "help file\n");
    h.fs.add("--version", "version file\n");
    h.fs.add("a.c", "int a;\n");
    int status = vellix_main(args, h.host);
    return std::make_pair(status, h.out.bytes);
  };
  MemoryDirectory directory({"--version", "a.c", "--help"});
  ArgumentList found = received({"vellix", "*"}, directory);
  ASSERT_EQ(texts(found), (Strings{"vellix", "--help", "--version", "a.c"}));
  EXPECT_EQ(run(found), run(received({"vellix", "a.c"}, directory)));

  // Were the marks lost, the found --help would stand first and the help would be the answer.
  ArgumentList typed = received({"vellix", "*", "--version"}, directory);
  EXPECT_EQ(run(typed), std::make_pair(0, testing::kVersionLine));
}

}  // namespace
}  // namespace vellix
