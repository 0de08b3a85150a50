// The real Windows start-up, run through print_arguments.exe with exact
// command-line texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "win32/launch.h"

namespace vellix {
namespace {

using Strings = std::vector<std::string>;
using testing::TempDir;
using win32_testing::launch;
using win32_testing::LaunchOptions;
using win32_testing::LaunchResult;
using win32_testing::program_folder;

std::string print_arguments_exe() {
  return program_folder() + "\\print_arguments.exe";
}

// What print_arguments.exe prints for `words`.
std::string printed(const Strings& words) {
  // The length before each word keeps the boundaries visible: the words p and "" give "1:p", then
  // "0:", each with a line feed.
  std::string text;
  for (const std::string& w : words) {
    text += std::to_string(w.size()) + ":" + w + "\n";
  }
  return text;
}

// The program file is named apart from the command line, so the line's first token is free to be
// any text, even one that names no program. A failed start is recorded as a test failure, yet the
// result is still returned.
LaunchResult run(const std::string& command_line,
                 const std::string& folder = "",
                 std::map<std::string, std::string> set_env = {}) {
  LaunchOptions options;
  options.application = print_arguments_exe();
  options.command_line = command_line;
  options.folder = folder;
  options.set_env = std::move(set_env);
  LaunchResult r = launch(options);
  EXPECT_TRUE(r.started) << r.error;
  return r;
}

TEST(Win32Startup, SplittingTable) {
  // Backslashes count only in front of a double quote: each pair gives one backslash, and an odd
  // one left over makes the quote literal. So a, three backslashes, a quote and b give a, one
  // backslash, a quote and b, while the two backslashes in a\b\\c stay as they are.
  const struct {
    std::string text;
    Strings words;
  } cases[] = {
      {"a  b\tc", {"a", "b", "c"}},
      {R"("a b" c)", {"a b", "c"}},
      {R"(a"b c"d)", {"ab cd"}},
      {R"("")", {""}},
      {R"("" x)", {"", "x"}},
      {R"("a""b")", {"ab"}},
      {R"(a" "b)", {"a b"}},
      {R"("abc)", {"abc"}},
      {R"(a\b\\c)", {R"(a\b\\c)"}},
      {R"(ab\)", {R"(ab\)"}},
      {R"(a\"b)", {R"(a"b)"}},
      {R"(a\\"b c")", {R"(a\b c)"}},
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"(a\\\\"b")", {R"(a\\b)"}},
      {R"("a\"b")", {R"(a"b)"}},
      {R"("a\\" b)", {R"(a\)", "b"}},
      {R"("a\b c")", {R"(a\b c)"}},
      {"  lead and trail  ", {"lead", "and", "trail"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // The leading p takes the program name's place, which follows rules of its own, so that each
    // case tests argument splitting alone. The empty case leaves just p.
    LaunchResult r = run("p " + c.text);
    Strings words{"p"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(r.out, printed(words)) << c.text;
    EXPECT_EQ(r.err, "") << c.text;
    EXPECT_EQ(r.status, 0u) << c.text;
  }
}

// The name keeps its quotes and backslashes as typed. A quoted name ends right after its closing
// quote, so y in the third case becomes a word of its own; an unquoted one runs to the next blank.
TEST(Win32Startup, ProgramNameAsTheSystemDelimitsIt) {
  TempDir dir;
  dir.write("A.C", "a\n");
  dir.write("B.C", "b\n");
  const std::string program_file = print_arguments_exe();
  const struct {
    std::string line;
    Strings words;
  } cases[] = {
      {R"("C:\dir with blank\p.exe" a)", {R"("C:\dir with blank\p.exe")", "a"}},
      {"p\ta", {"p", "a"}},
      {R"("p x"y z)", {R"("p x")", "y", "z"}},
      {R"("unterminated a b)", {R"("unterminated a b)"}},
      {R"(p\"x" y)", {R"(p\"x")", "y"}},
      // An unquoted name is a pattern like any word; a quoted one is not.
      {"*.c x", {"A.C", "B.C", "x"}},
      {R"("*.c" x)", {R"("*.c")", "x"}},
      // No name: the program file, and the argument text is not read. (An
      // empty command line cannot be tried: wine hands the child the quoted
      // program file in its place.)
      {" a *.c", {program_file}},
      {"\t", {program_file}},
  };
  for (const auto& c : cases) {
    LaunchResult r = run(c.line, dir.path());
    EXPECT_EQ(r.out, printed(c.words)) << c.line;
    EXPECT_EQ(r.status, 0u) << c.line;
  }
}

TEST(Win32Startup, ExpandsUnquotedPatternsInTheCurrentFolder) {
  TempDir dir;
  for (const char* name : {"B.C", "A.C", "_A.C"}) dir.write(name, "x\n");
  // The hidden file matches *.c but is absent from the expected words.
  ASSERT_TRUE(SetFileAttributesA(dir.write("H.C", "x\n").c_str(),
                                 FILE_ATTRIBUTE_HIDDEN));
  dir.make_folder("src");
  dir.write("src\\b.c", "x\n");
  LaunchResult r = run(R"(p b.c *.c "*.c" src\*.c *.none a.c)", dir.path());
  // A plain name keeps its typed case, b.c, while a pattern gives the names as stored. The matches
  // come sorted although B.C was written first, with the underscore (0x5F) after the capitals. A
  // quoted pattern, and one that matches nothing, pass through unchanged.
  EXPECT_EQ(r.out, printed({"p", "b.c", "A.C", "B.C", "_A.C", "*.c",
                            R"(src\b.c)", "*.none", "a.c"}));
  EXPECT_EQ(r.status, 0u);
}

constexpr char kOutOfMemory[] =
    "\r\nrun-time error R6008\r\n- not enough space for arguments\r\n";

TEST(Win32Startup, OutOfMemoryEndsWithTheRunTimeError) {
  // The limit is set for the child alone. The first run shows that ordinary start-up fits under
  // it, so the later failures come from the large requests.
  const std::map<std::string, std::string> short_of_memory{
      {"VELLIX_FAIL_NEW_ABOVE", "10000"}};
  LaunchResult normal = run("p a", "", short_of_memory);
  EXPECT_EQ(normal.out, printed({"p", "a"}));
  EXPECT_EQ(normal.status, 0u);

  // One word of 20,000 bytes needs a single allocation above the limit. Empty output shows that
  // the word printer was never reached.
  LaunchResult long_word =
      run("p " + std::string(20000, 'a'), "", short_of_memory);
  EXPECT_EQ(long_word.out, "");
  EXPECT_EQ(long_word.err, kOutOfMemory);
  EXPECT_EQ(long_word.status, 255u);

  TempDir dir;
  // 700 names need an argument list of more than 10,000 bytes.
  for (int i = 0; i < 700; ++i) dir.write(std::to_string(i) + ".f", "");
  // Here each name is short, such as 699.f, so the list of matches has to be what exceeds the
  // limit.
  LaunchResult many = run("p *.f", dir.path(), short_of_memory);
  EXPECT_EQ(many.out, "");
  EXPECT_EQ(many.err, kOutOfMemory);
  EXPECT_EQ(many.status, 255u);
}

}  // namespace
}  // namespace vellix
