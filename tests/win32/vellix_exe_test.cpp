// vellix.exe end to end, started with exact command-line texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/reference_listing.h"
#include "support/temp_dir.h"
#include "support/usage_text.h"
#include "win32/launch.h"
#include "win32/script_names.h"
#include "win32/wide_files.h"

namespace vellix {
namespace {

using testing::TempDir;
using win32_testing::code_page_name;
using win32_testing::kScriptNames;
using win32_testing::launch;
using win32_testing::LaunchOptions;
using win32_testing::LaunchResult;
using win32_testing::program_folder;
using win32_testing::ScriptName;

// The arguments are pasted in unquoted, so a test must write any quotes it needs. An empty
// `folder` leaves the child in this process's current folder.
LaunchResult run_vellix(const std::string& arguments, const std::string& folder,
                        std::map<std::string, std::string> set_env = {}) {
  LaunchOptions options;
  options.application = program_folder() + "\\vellix.exe";
  options.command_line = "vellix " + arguments;
  options.folder = folder;
  options.set_env = std::move(set_env);
  LaunchResult r = launch(options);
  EXPECT_TRUE(r.started) << r.error;
  return r;
}

// Both ends are included: from 1 to 3 gives three lines, each ended by a bare line feed.
std::string lines(const char* stem, int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += stem + std::to_string(i) + "\n";
  return s;
}

using testing::reference_listing_at;

TEST(VellixExe, OverviewExample) {
  TempDir dir;
  // At 60 lines a page, 130 lines must run over several pages, while the second file is short. The
  // pattern is in lower case and the names in capitals, so matching has to ignore case.
  dir.write("A.C", lines("a.c line ", 1, 130));
  dir.write("B.C", lines("b.c line ", 1, 10));
  LaunchResult r = run_vellix("-60 *.c", dir.path());
  EXPECT_EQ(r.out, reference_listing_at({{"A.C", lines("a.c line ", 1, 130)},
                                         {"B.C", lines("b.c line ", 1, 10)}},
                                        60));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0u);
}

TEST(VellixExe, InputInTextFormAndFailures) {
  TempDir dir;
  // The byte 0x1A ends the text, so "after" must not be listed, and each CR LF reads as a line
  // feed. The literal is split because the a and f of "after" would otherwise be taken as more
  // hexadecimal digits.
  dir.write("dos.txt",
            "one\r\ntwo\r\n\x1a"
            "after\r\n");
  dir.make_folder("sub");
  LaunchResult r = run_vellix("sub missing.txt dos.txt *.none", dir.path());
  EXPECT_EQ(r.out, reference_listing_at({{"dos.txt", "one\ntwo\n"}}, 55));
  // Only the folder earns a message; the missing file and the pattern without matches are passed
  // over silently. The status is 0 because one file was listed.
  EXPECT_EQ(r.err, "sub: Permission denied\r\n");
  EXPECT_EQ(r.status, 0u);

  LaunchResult none = run_vellix("*.none", dir.path());
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "No files found!!\r\n");
  EXPECT_EQ(none.status, 1u);
}

// The options are filled in by hand because run_vellix would leave a blank after the program name.
// The usage text is expected on standard error, with status 1.
TEST(VellixExe, UsageWithoutArguments) {
  TempDir dir;
  LaunchOptions options;
  options.application = program_folder() + "\\vellix.exe";
  options.command_line = "vellix";
  options.folder = dir.path();
  LaunchResult r = launch(options);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, testing::kUsageText);
  EXPECT_EQ(r.status, 1u);
}

TEST(VellixExe, PrinterSetUpFromTheVariableNamedExactlyPrt) {
  TempDir dir;
  dir.write("a.c", "x\n");
  // Each tilde stands for the escape byte and the enclosing quotes are dropped, so the listing
  // opens with seven bytes: escape, E, escape and the four of &l1O.
  LaunchResult upper = run_vellix("a.c", dir.path(), {{"PRT", "\"~E~&l1O\""}});
  EXPECT_EQ(upper.out,
            reference_listing_at({{"a.c", "x\n"}}, 55, "\"~E~&l1O\""));
  EXPECT_EQ(upper.out.substr(0, 7),
            "\x1b"
            "E\x1b&l1O");
  // Windows itself looks variables up without regard to case, so the program must compare the name
  // exactly to ignore this one. The launcher drops any inherited PRT when it sets prt, so none is
  // left to interfere.
  LaunchResult lower = run_vellix("a.c", dir.path(), {{"prt", "~E"}});
  EXPECT_EQ(lower.out, reference_listing_at({{"a.c", "x\n"}}, 55));
}

TEST(VellixExe, TheOutputFileIsNotListed) {
  TempDir dir;
  dir.write("a.c", "x\n");
  LaunchOptions options;
  options.application = program_folder() + "\\vellix.exe";
  options.command_line = "vellix *";
  options.folder = dir.path();
  // launch creates this file before the program starts, so the pattern * finds it beside a.c. The
  // listing is then read from the file, since `r.out` stays empty when a path is given.
  options.stdout_path = dir.at("listing.prn");
  LaunchResult r = launch(options);
  EXPECT_EQ(r.err, "listing.prn: input file is output file\r\n");
  EXPECT_EQ(r.status, 0u);

  EXPECT_EQ(dir.read("listing.prn"),
            reference_listing_at({{"a.c", "x\n"}}, 55));
}

TEST(VellixExe, MissingStandardOutputIsReported) {
  TempDir dir;
  dir.write("a.c", "x\n");
  LaunchOptions options;
  options.application = program_folder() + "\\vellix.exe";
  options.command_line = "vellix a.c";
  options.folder = dir.path();
  options.no_stdout = true;
  LaunchResult r = launch(options);
  // The failure has to show on standard error and in the status, as there is no output to look at.
  EXPECT_EQ(r.err,
            "Vellix: error writing standard output: Bad file descriptor\r\n");
  EXPECT_EQ(r.status, 1u);
}

TEST(VellixExe, FilesNamedInEveryScriptAreFoundAndListed) {
  // Any entry would do for this check, as the answer depends on the code page and not on the name.
  if (!code_page_name(kScriptNames[0]))
    GTEST_SKIP() << "code page " << GetACP();
  TempDir dir;
  std::vector<testing::ReferenceFile> all;
  for (const ScriptName& name : kScriptNames) {
    // The text names the file in UTF-8: the listing copies it unchanged.
    const std::string text = "in " + name.utf8 + "\n";
    win32_testing::write_file(dir.at(name.utf8), text);
    // The names are stored in code-point order, and the pattern is expected to list them in that
    // same order. In code page 1252 the last two are both spelled ?.c, so only the text inside
    // tells which file was read.
    all.push_back({*code_page_name(name), text});
  }
  LaunchResult pattern = run_vellix("*.c", dir.path());
  EXPECT_EQ(pattern.out, testing::reference_listing(all, 55));
  EXPECT_EQ(pattern.err, "");
  EXPECT_EQ(pattern.status, 0u);
  // Each name is then typed by itself, to test the path from the command line to the file without
  // any pattern matching.
  for (const ScriptName& name : kScriptNames) {
    LaunchResult typed = run_vellix(name.utf8, dir.path());
    EXPECT_EQ(typed.out,
              reference_listing_at(
                  {{*code_page_name(name), "in " + name.utf8 + "\n"}}, 55))
        << name.utf8;
    EXPECT_EQ(typed.err, "") << name.utf8;
  }
}

// A list of names in UTF-8 (CR LF ends, as a Windows editor writes them)
// lists the same files as the names typed; a name that is not UTF-8 names
// no file here, and is said and skipped.
TEST(VellixExe, NamesFromAListAreUtf8) {
  if (!code_page_name(kScriptNames[0]))
    GTEST_SKIP() << "code page " << GetACP();
  TempDir dir;
  std::vector<testing::ReferenceFile> all;
  std::string list;
  for (const ScriptName& name : kScriptNames) {
    const std::string text = "in " + name.utf8 + "\n";
    win32_testing::write_file(dir.at(name.utf8), text);
    all.push_back({*code_page_name(name), text});
    list += name.utf8 + "\r\n";
  }
  win32_testing::write_file(dir.at("b.c"), "bee\n");
  all.push_back({"b.c", "bee\n"});
  // "\xE9t\xE9.c" is Latin-1, not UTF-8.
  list += "\r\n\xE9t\xE9.c\r\nb.c\r\n";
  win32_testing::write_file(dir.at("names.list"), list);
  LaunchResult r = run_vellix("--files-from=names.list", dir.path());
  EXPECT_EQ(r.out, testing::reference_listing(all, 55));
  EXPECT_EQ(r.err, "Vellix: --files-from=names.list: line " +
                       std::to_string(std::size(kScriptNames) + 2) +
                       " is not UTF-8; that name is skipped\r\n");
  EXPECT_EQ(r.status, 0u);
}

TEST(VellixExe, ABackslashByteInsideACharacterIsNoBackslash) {
  // In code page 932 the second byte of both is 0x5C, the backslash.
  const ScriptName so{"\xe3\x82\xbd", "?", "\x83\x5c"};
  const ScriptName hyo{"\xe8\xa1\xa8", "?", "\x95\x5c"};
  if (!code_page_name(so)) GTEST_SKIP() << "code page " << GetACP();
  TempDir dir;
  win32_testing::make_folder(dir.at(so.utf8));
  win32_testing::write_file(dir.at(so.utf8 + "\\a.c"), "a\n");
  win32_testing::write_file(dir.at(hyo.utf8), "h\n");
  // The folder prefix of a pattern; a double quote after a name.
  LaunchResult r =
      run_vellix(so.utf8 + "\\*.c \"" + hyo.utf8 + "\"", dir.path());
  // The listing spells both names in the code page, and the real separator follows the folder's
  // own 0x5C byte.
  EXPECT_EQ(r.out, reference_listing_at({{*code_page_name(so) + "\\a.c", "a\n"},
                                         {*code_page_name(hyo), "h\n"}},
                                        55));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0u);
}

TEST(VellixExe, PrtKeepsTheBytesOfTheCodePage) {
  // "café" in code page 1252, "表" in 932, whose second byte is 0x5C.
  const ScriptName setup{"", "caf\xe9", "\x95\x5c"};
  if (!code_page_name(setup)) GTEST_SKIP() << "code page " << GetACP();
  TempDir dir;
  dir.write("a.c", "x\n");
  // The launcher passes variables as ANSI text, so these bytes reach the program as code page
  // text. In 1252 the listing must open with the escape byte and the four bytes of the name, five
  // in all.
  LaunchResult r =
      run_vellix("a.c", dir.path(), {{"PRT", "~" + *code_page_name(setup)}});
  EXPECT_EQ(r.out, reference_listing_at({{"a.c", "x\n"}}, 55,
                                        "~" + *code_page_name(setup)));
  EXPECT_EQ(r.out.substr(0, 1 + code_page_name(setup)->size()),
            "\x1b" + *code_page_name(setup));
}

TEST(VellixExe, PathsLongerThanMaxPathByNameAndByPattern) {
  TempDir dir;
  const std::string folder = win32_testing::long_folder(dir.path(), 300, "x.c");
  win32_testing::write_file(folder + "\\x.c", "x\n");
  win32_testing::write_file(folder + "\\y.c", "y\n");
  // The 4 counts the separator and x.c, so the full file path has at least 300 characters, beyond
  // the 260 of MAX_PATH.
  ASSERT_GE(folder.size() + 4, 300u);
  // The paths go in unquoted, because a quoted pattern would not be expanded. One file is reached
  // by name and the other by pattern.
  LaunchResult r = run_vellix(folder + "\\x.c " + folder + "\\y*", "");
  EXPECT_EQ(r.out,
            reference_listing_at(
                {{folder + "\\x.c", "x\n"}, {folder + "\\y.c", "y\n"}}, 55));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0u);
  // The tree is removed here, before `dir` goes out of scope, because its files lie deeper than
  // MAX_PATH allows.
  win32_testing::remove_tree(win32_testing::long_form(dir.path()));
}

// A plain name loses its trailing dots and blanks, and AUX or COM1 (with
// any extension) is a device: a name a pattern found is opened as the file
// found, one typed means what the system makes of it. The files are made
// through \\?\ names, which keep them whole.
TEST(VellixExe, ANameAPatternFoundIsTheFileFound) {
  TempDir dir;
  std::vector<testing::ReferenceFile> all;
  for (const char* name : {"COM1", "aux.c", "s.c ", "t.c", "t.c.", "u.."}) {
    const std::string text = std::string("in ") + name + "\n";
    win32_testing::write_file(dir.at(name), text);
    all.push_back({name, text});
  }
  LaunchResult found = run_vellix("*", dir.path());
  EXPECT_EQ(found.out, testing::reference_listing(all, 55));
  EXPECT_EQ(found.err, "");
  EXPECT_EQ(found.status, 0u);

  // Typed, "s.c " is "s.c", which is not there: passed over in silence.
  LaunchResult typed = run_vellix("t.c. \"s.c \"", dir.path());
  EXPECT_EQ(typed.out, reference_listing_at({{"t.c.", "in t.c\n"}}, 55));
  EXPECT_EQ(typed.err, "");
  win32_testing::remove_tree(win32_testing::long_form(dir.path()));
}

// A name typed with the system's own \\?\ or \\.\ in front: its `?` is
// no wildcard, and a pattern after it expands in its folder, each match
// the file found.
TEST(VellixExe, TheSystemsOwnPrefixIsPartOfThePath) {
  TempDir dir;
  dir.write("a.c", "a\n");
  dir.write("b.c", "b\n");
  win32_testing::write_file(dir.at("t.c."), "t\n");
  const std::string literal = "\\\\?\\" + dir.path();
  const std::string device = "\\\\.\\" + dir.path();
  LaunchResult named = run_vellix(literal + "\\a.c", "");
  EXPECT_EQ(named.out, reference_listing_at({{literal + "\\a.c", "a\n"}}, 55));
  EXPECT_EQ(named.err, "");
  EXPECT_EQ(named.status, 0u);
  for (const std::string& prefix : {literal, device}) {
    SCOPED_TRACE(prefix);
    LaunchResult pattern = run_vellix(prefix + "\\*.c*", "");
    EXPECT_EQ(pattern.out, reference_listing_at({{prefix + "\\a.c", "a\n"},
                                                 {prefix + "\\b.c", "b\n"},
                                                 {prefix + "\\t.c.", "t\n"}},
                                                55));
    EXPECT_EQ(pattern.err, "");
    EXPECT_EQ(pattern.status, 0u);
  }
  win32_testing::remove_tree(win32_testing::long_form(dir.path()));
}

TEST(VellixExe, MessagesNameFilesInFull) {
  TempDir dir;
  const std::string cyrillic = "\xd0\xb6\xd1\x83\xd0\xba.c";
  win32_testing::make_folder(dir.at(cyrillic));
  dir.write("b.c", "b\n");
  // With its extension the name has 302 characters, more than the 255 a single path component may
  // hold.
  const std::string too_long = std::string(300, 'z') + ".c";
  LaunchResult r = run_vellix(cyrillic + " " + too_long + " b.c", dir.path());
  EXPECT_EQ(r.out, reference_listing_at({{"b.c", "b\n"}}, 55));
  // Messages give the name in UTF-8 whatever the code page, unlike the listing, and come in the
  // order of the arguments. The run still ends with 0 because b.c was listed.
  EXPECT_EQ(r.err, cyrillic + ": Permission denied\r\n" + too_long +
                       ": File name too long\r\n");
  EXPECT_EQ(r.status, 0u);

  LaunchResult none = run_vellix(too_long, dir.path());
  // With nothing else to list, the same message is followed by the one for an empty run, and the
  // status becomes 1.
  EXPECT_EQ(none.err,
            too_long + ": File name too long\r\nNo files found!!\r\n");
  EXPECT_EQ(none.status, 1u);
}

TEST(VellixExe, ANameHoldingHalfASurrogatePairIsReported) {
  TempDir dir;
  dir.write("b.c", "b\n");
  LaunchOptions options;
  options.application = program_folder() + "\\vellix.exe";
  // 0xD800 is the first half of a surrogate pair with no second half after it. UTF-8 has no form
  // for it, so the line is handed over as wide text.
  options.wide_command_line = L"vellix a\xd800.c b.c";
  options.folder = dir.path();
  LaunchResult r = launch(options);
  // Said once, with U+FFFD in its place; the name goes on to the listing,
  // where (as no such file exists here) it is passed over.
  EXPECT_EQ(r.err, "a\xef\xbf\xbd.c: name cannot be shown in full\r\n");
  EXPECT_EQ(r.out, reference_listing_at({{"b.c", "b\n"}}, 55));
  EXPECT_EQ(r.status, 0u);
}

}  // namespace
}  // namespace vellix
