// The paper of a PDF listing as the built binary chooses it: --paper, then
// PAPERSIZE, then libpaper's default (here a papersize file named by
// PAPERCONF), then Letter; the sheets' size read back with pdfinfo.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/run_binary.h"

namespace vellix::e2e {
namespace {

// The page size pdfinfo reports for the PDF file at `path`, such as
// "612 x 792"; empty when it reports none.
std::string page_size(const std::string& path) {
  std::string command = "pdfinfo '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  pclose(pipe);
  const std::string label = "Page size:";
  size_t at = text.find(label);
  if (at == std::string::npos) return "";
  at = text.find_first_not_of(' ', at + label.size());
  size_t end = text.find(" pts", at);
  return text.substr(at, end - at);
}

TEST(PaperE2E, OptionThenPapersizeThenSystemDefaultThenLetter) {
  TempDir dir;
  dir.write("a.c", "int a;\n");
  const std::string a4_file = dir.write("a4", "a4\n");
  const std::string letter_file = dir.write("letter", "# the office\nletter\n");
  const std::string odd_file = dir.write("odd", "executive\n");
  const std::string no_file = dir.path() + "/missing";
  const std::string letter = "612 x 792";
  const std::string a4 = "595.28 x 841.89";
  const std::string known = " (known sizes: letter, a4";
  // A FIFO with no writer would hold libpaper's open for ever; its name
  // holds an escape sequence, which must not reach the terminal.
  const std::string fifo = dir.path() + "/fifo\x1b[1m";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string shown_fifo = dir.path() + "/fifo^[[1m";
  const std::string overrides = "; --paper=NAME overrides it\r\n";
  struct Case {
    std::vector<std::string> options;
    std::optional<std::string> papersize;
    std::string paperconf;
    std::string size;   // empty: refused
    std::string error;  // standard error
  };
  const Case cases[] = {
      {{"--paper=A4"}, "letter", letter_file, a4, ""},
      {{"--paper=a4", "--paper=letter"}, std::nullopt, a4_file, letter, ""},
      {{}, "A4", letter_file, a4, ""},
      {{}, std::nullopt, a4_file, a4, ""},
      {{}, std::nullopt, letter_file, letter, ""},
      {{}, std::nullopt, no_file, letter, ""},
      {{"--paper=legal"},
       "a4",
       a4_file,
       "",
       "Vellix: unknown paper size: 'legal'" + known + ")\r\n"},
      {{},
       "b5",
       a4_file,
       "",
       "Vellix: unknown paper size: 'b5' in PAPERSIZE" + known +
           "; --paper=NAME overrides it)\r\n"},
      {{},
       std::nullopt,
       odd_file,
       "",
       "Vellix: unknown paper size: 'executive' in the system's default "
       "paper, from PAPERCONF or /etc/papersize" +
           known + "; --paper=NAME overrides it)\r\n"},
      {{},
       "a4\x1b[2J\x9b\xff",
       a4_file,
       "",
       "Vellix: unknown paper size: 'a4^[[2J<9B><FF>' in PAPERSIZE" + known +
           "; --paper=NAME overrides it)\r\n"},
      {{},
       std::nullopt,
       "/dev/zero",
       "",
       "Vellix: the papersize file '/dev/zero' (named by PAPERCONF) is a "
       "character device, not a regular file" +
           overrides},
      {{},
       std::nullopt,
       fifo,
       "",
       "Vellix: the papersize file '" + shown_fifo +
           "' (named by PAPERCONF) is a pipe or FIFO, not a regular file" +
           overrides},
      {{"--paper=a4"}, std::nullopt, fifo, a4, ""},
  };
  for (const Case& c : cases) {
    RunOptions options = RunOptions{.cwd = dir.path(), .timeout_seconds = 20};
    options.set_env["PAPERCONF"] = c.paperconf;
    if (c.papersize) options.set_env["PAPERSIZE"] = *c.papersize;
    options.stdout_path = dir.path() + "/out.pdf";
    std::vector<std::string> args = {"--pdf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("a.c");
    std::string what = c.paperconf;
    for (const std::string& option : c.options) what += " " + option;
    if (c.papersize) what += " PAPERSIZE=" + *c.papersize;

    RunResult r = run_vellix(args, options);
    EXPECT_EQ(r.err, c.error) << what;
    if (c.size.empty()) {
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(std::filesystem::file_size(options.stdout_path), 0u) << what;
    } else {
      EXPECT_EQ(r.status, 0) << what;
      EXPECT_EQ(page_size(options.stdout_path), c.size) << what;
    }
  }
}

// libpaper is loaded only when a PDF asks for the system's paper. A copy
// that the loader cannot load, or one that lacks libpaper's functions (a
// real library of another name), is found first through LD_LIBRARY_PATH:
// the system's A4 cannot be known then, and Letter would be a guess.
TEST(PaperE2E, SystemPaperUnreadableWithoutLibpaper) {
  TempDir dir;
  dir.write("a.c", "int a;\n");
  const std::string a4_file = dir.write("a4", "a4\n");
  const std::string broken = dir.path() + "/broken";
  const std::string other = dir.path() + "/other";
  std::filesystem::create_directory(broken);
  std::filesystem::create_directory(other);
  std::string junk;
  for (int i = 0; i < 8; ++i) junk += "not a shared object\n";
  dir.write("broken/libpaper.so.1", junk);
  std::filesystem::copy_file("/lib/x86_64-linux-gnu/libz.so.1",
                             other + "/libpaper.so.1");
  const std::string a4 = "595.28 x 841.89";
  const std::string names_it = "; --paper=NAME or PAPERSIZE names it\r\n";
  struct Case {
    std::string folder;
    std::vector<std::string> options;
    std::optional<std::string> papersize;
    std::string error;  // empty: the PDF is made, on A4
  };
  const Case cases[] = {
      {broken,
       {},
       std::nullopt,
       "Vellix: the system's paper cannot be read: " + broken +
           "/libpaper.so.1: invalid ELF header" + names_it},
      {other,
       {},
       std::nullopt,
       "Vellix: the system's paper cannot be read: " + other +
           "/libpaper.so.1: undefined symbol: paperinit" + names_it},
      {broken, {"--paper=a4"}, std::nullopt, ""},
      {broken, {}, "a4", ""},
      {other, {"--paper=A4"}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    RunOptions options = RunOptions{.cwd = dir.path(), .timeout_seconds = 20};
    options.set_env["PAPERCONF"] = a4_file;
    options.set_env["LD_LIBRARY_PATH"] = c.folder;
    if (c.papersize) options.set_env["PAPERSIZE"] = *c.papersize;
    options.stdout_path = dir.path() + "/out.pdf";
    std::vector<std::string> args = {"--pdf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("a.c");
    std::string what = c.folder;
    for (const std::string& option : c.options) what += " " + option;

    RunResult r = run_vellix(args, options);
    EXPECT_EQ(r.err, c.error) << what;
    if (!c.error.empty()) {
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(std::filesystem::file_size(options.stdout_path), 0u) << what;
    } else {
      EXPECT_EQ(r.status, 0) << what;
      EXPECT_EQ(page_size(options.stdout_path), a4) << what;
    }
  }
}

}  // namespace
}  // namespace vellix::e2e
