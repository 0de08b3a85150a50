// Names from a list (--files-from=FILE, --files-from=- for standard input,
// --null for NUL ends) as the built binary reads them: the same listing as
// the same names typed, names that are never options or patterns, and lists
// that cannot be read stopping the run before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_binary.h"
#include "support/reference_listing.h"

namespace vellix::e2e {
namespace {

using testing::reference_listing_at;

// A folder of small files to list, named as a shell user may meet them.
class FilesFromE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("a.c", "int a;\n");
    dir_.write("b.c", "int b;\nint bb;\n");
    dir_.write("c.c", "1\n2\n3\n4\n5\n");
    dir_.write("my file.c", "spaced\n");
    dir_.write("x\ny.c", "a line end in the name\n");
  }
  RunOptions in_dir(std::optional<std::string> stdin_bytes = std::nullopt) {
    return RunOptions{.cwd = dir_.path(),
                      .stdin_bytes = std::move(stdin_bytes)};
  }
  TempDir dir_;
};

TEST_F(FilesFromE2E, ListedNamesListAsTheSameNamesTyped) {
  struct Case {
    std::string what;
    std::string list;                  // the list's bytes
    std::vector<std::string> listing;  // the words, "LIST" the list option
    std::vector<std::string> typed;    // the same names typed
    bool from_stdin = false;
  };
  const Case cases[] = {
      {"lines", "a.c\nb.c\n", {"LIST"}, {"a.c", "b.c"}},
      {"CR LF", "a.c\r\nb.c\r\n", {"LIST"}, {"a.c", "b.c"}},
      {"no last line end", "a.c\nb.c", {"LIST"}, {"a.c", "b.c"}},
      {"empty lines", "\n\na.c\r\n\r\n\nb.c\n\n", {"LIST"}, {"a.c", "b.c"}},
      {"NUL ends",
       std::string("a.c\0x\ny.c\0b.c\0", 14),
       {"--null", "LIST"},
       {"a.c", "x\ny.c", "b.c"}},
      {"NUL ends, --null after",
       std::string("a.c\0\0b.c", 8),
       {"LIST", "--null"},
       {"a.c", "b.c"}},
      {"blanks and a name that is missing",
       "my file.c\nmissing.c\na.c\n",
       {"LIST"},
       {"my file.c", "missing.c", "a.c"}},
      {"where the option stands, at the page length before it",
       "b.c\nc.c\n",
       {"-2", "a.c", "LIST", "-3", "a.c"},
       {"-2", "a.c", "b.c", "c.c", "-3", "a.c"}},
      {"twice, and a name twice",
       "c.c\nc.c\n",
       {"LIST", "b.c", "LIST"},
       {"c.c", "c.c", "b.c", "c.c", "c.c"}},
      {"standard input", "a.c\nb.c\n", {"LIST"}, {"a.c", "b.c"}, true},
      {"standard input, NUL ends",
       std::string("b.c\0a.c\0", 8),
       {"--null", "LIST", "c.c"},
       {"b.c", "a.c", "c.c"},
       true},
  };
  const std::string list = dir_.write("names.list", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.write("names.list", c.list);
    std::vector<std::string> words;
    for (const std::string& word : c.listing) {
      words.push_back(word != "LIST" ? word
                      : c.from_stdin ? "--files-from=-"
                                     : "--files-from=" + list);
    }
    RunResult listed = run_vellix(
        words, in_dir(c.from_stdin ? std::optional(c.list) : std::nullopt));
    RunResult typed = run_vellix(c.typed, in_dir());
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.status, typed.status);
    EXPECT_EQ(listed.err, typed.err);
    EXPECT_TRUE(listed.out == typed.out);
    EXPECT_NE(listed.out, "");
  }
}

// A listed name is listed as it stands, though typed it would be an option
// ("-b", "--pdf", "-60") or a pattern ("s*", which typed finds "star" too).
TEST_F(FilesFromE2E, ListedNamesAreNeverOptionsNorPatterns) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"-b", "minus b\n"},
      {"s*", "a star\n"},
      {"--pdf", "not a PDF\n"},
      {"-60", "sixty\n"},
  };
  for (const auto& [name, bytes] : files) dir_.write(name, bytes);
  dir_.write("star", "found by s*\n");
  dir_.write("list", "-b\ns*\n--pdf\n-60\n");
  RunResult r = run_vellix({"--files-from=list"}, in_dir());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == reference_listing_at(files, 55));
}

// Standard input read as the list is read up: named again as a file to
// list, it is refused, and the run goes on with the rest.
TEST_F(FilesFromE2E, StandardInputReadAsTheListIsNoInput) {
  RunResult r = run_vellix({"--files-from=-", "/dev/stdin"},
                           in_dir(std::string("a.c\n")));
  EXPECT_EQ(r.err, "/dev/stdin: input file is the list of names\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == reference_listing_at({{"a.c", "int a;\n"}}, 55));
}

// A list that cannot be read stops the run with the reason before anything
// is written, also with a PDF asked for.
TEST_F(FilesFromE2E, AListThatCannotBeReadStopsTheRun) {
  std::filesystem::create_directory(dir_.path() + "/folder");
  dir_.write("zeros", std::string("a.c\0b.c\0", 8));
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  const Case cases[] = {
      {{"a.c", "--files-from=missing"},
       "Vellix: --files-from=missing: No such file or directory\r\n"},
      {{"--files-from=folder", "a.c"},
       "Vellix: --files-from=folder: is a directory, not a list of names\r\n"},
      {{"--files-from=zeros"},
       "Vellix: --files-from=zeros: line 1 holds a NUL byte (names that end "
       "in NUL need --null)\r\n"},
      {{"--files-from=-", "--files-from=-"},
       "Vellix: --files-from=- is given twice; standard input is read "
       "once\r\n"},
      {{"--files-from=", "a.c"}, "Vellix: --files-from= names no file\r\n"},
      {{"--files-from", "a.c"},
       "Vellix: --files-from takes its value after '=': "
       "--files-from=FILE\r\n"},
      {{"--pdf", "--files-from=missing\x1b[2J"},
       "Vellix: --files-from=missing^[[2J: No such file or directory\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    RunResult r = run_vellix(c.words, in_dir(std::string("a.c\n")));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace vellix::e2e
