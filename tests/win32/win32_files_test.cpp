/*
 * Checks the Windows host layer against the live system: file lookup and opening, directory
 * search, environment, output sinks, error texts and name conversion. A typical case builds files
 * in a temporary folder, often through plain Win32 calls or the wide helpers, then asks the host
 * classes about them and compares bytes, kinds or reasons. Names pass through as UTF-8, are turned
 * to UTF-16 for the system and to the ANSI code page for the listing. Some cases change
 * process-wide state, such as standard handles or TMP, and put it back before their checks on the
 * results, so that later tests start from the usual state.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/win32_host.h"
#include "host/win32_text.h"
#include "listing/input_policy.h"
#include "support/read_input.h"
#include "support/temp_dir.h"
#include "win32/script_names.h"
#include "win32/wide_files.h"

namespace vellix {
namespace {

using testing::TempDir;
using win32_testing::code_page_name;
using win32_testing::kScriptNames;
using win32_testing::long_folder;
using win32_testing::remove_tree;
using win32_testing::ScriptName;
using win32_testing::wide;
using win32_testing::write_file;

// Reads all of `in` in reads so small that it takes several.
std::string read_all(ByteSource& in) { return testing::read_input(in, 7); }

TEST(Win32FileSystem, ExistsForFilesAndFoldersOnly) {
  TempDir dir;
  dir.write("a.txt", "x");
  dir.make_folder("sub");
  Win32FileSystem fs;
  EXPECT_TRUE(fs.exists(dir.at("a.txt")));
  EXPECT_TRUE(fs.exists(dir.at("sub")));
  EXPECT_TRUE(fs.exists(dir.path()));
  EXPECT_FALSE(fs.exists(dir.at("missing.txt")));
  // Here the parent folder is missing too, which the system reports with a different error code
  // than a missing file; the answer must still be false.
  EXPECT_FALSE(fs.exists(dir.at("missing\\a.txt")));
}

TEST(Win32FileSystem, ReadsTheBytesUntranslated) {
  TempDir dir;
  // The length is passed because the text holds a zero byte, at which a plain literal would end: 5
  // bytes to the first line feed, 9 to the second, then 0x1A, a blank, "three", a carriage return,
  // the zero and "end" make 21. Text-mode reading would drop carriage returns or stop at 0x1A.
  const std::string bytes("one\r\ntwo\n\x1a three\r\0end", 21);
  dir.write("a.txt", bytes);
  Win32FileSystem fs;
  std::string err;
  auto in = fs.open(dir.at("a.txt"), OpenMode::kMayWait, &err);
  ASSERT_TRUE(in) << err;
  EXPECT_EQ(in->facts().kind, FileKind::kRegular);
  EXPECT_EQ(read_all(*in), bytes);
}

TEST(Win32FileSystem, OpenFailuresGiveTheStandardReasons) {
  TempDir dir;
  dir.make_folder("sub");
  std::string locked = dir.write("locked.txt", "x");
  // Share mode 0 shuts out any second open while this handle lives, so the file exists yet cannot
  // be opened. The handle must stay open until the cases have run.
  HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  struct Case {
    std::string name;
    std::string reason;
  };
  // A missing file and a missing folder on the way to it are separate system errors that must give
  // one text; the locked file's sharing violation must read as a denied permission.
  const Case cases[] = {
      {dir.at("missing.txt"), "No such file or directory"},
      {dir.at("missing\\a.txt"), "No such file or directory"},
      {locked, "Permission denied"},
  };
  Win32FileSystem fs;
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(fs.open(c.name, OpenMode::kMayWait, &err)) << c.name;
    EXPECT_EQ(err, c.reason) << c.name;
  }
  CloseHandle(holder);
}

TEST(Win32FileSystem, OpensAFileThatAnotherProgramIsWriting) {
  TempDir dir;
  std::string name = dir.write("log.txt", "abc\n");
  // Sharing is checked in both directions: this handle lets others read, but the later open
  // succeeds only if it in turn shares writing, since a writer is already there. An open that
  // shared reading alone would fail here.
  HANDLE writer = CreateFileA(name.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  Win32FileSystem fs;
  std::string err;
  auto in = fs.open(name, OpenMode::kMayWait, &err);
  ASSERT_TRUE(in) << err;
  EXPECT_EQ(read_all(*in), "abc\n");
  CloseHandle(writer);
}

TEST(Win32FileSystem, ReportsKindsAndWhichFileAHandleIs) {
  TempDir dir;
  dir.make_folder("sub");
  std::string out_name = dir.write("out.prn", "");
  std::string other = dir.write("a.c", "x\n");
  // It stands in for a redirected standard output. It shares reading and writing so that the same
  // file can be opened again below while this handle is held.
  HANDLE out = CreateFileA(out_name.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  // The facts come from the handle alone, without a name; their identity is what later recognizes
  // the file when it is opened by name.
  FileFacts out_facts = handle_facts(out);
  EXPECT_EQ(out_facts.kind, FileKind::kRegular);

  struct Case {
    std::string name;
    FileKind kind;
    bool is_output;
  };
  const Case cases[] = {
      {out_name, FileKind::kRegular, true},
      {other, FileKind::kRegular, false},
      {dir.at("sub"), FileKind::kDirectory, false},
      {"NUL", FileKind::kCharDevice, false},
  };
  Win32FileSystem fs;
  for (const Case& c : cases) {
    std::string err;
    auto in = fs.open(c.name, OpenMode::kMayWait, &err);
    // The file system itself opens even the folder and the output file and just reports what they
    // are. Refusing them is left to ListingInputs, checked further down.
    ASSERT_TRUE(in) << c.name << ": " << err;
    EXPECT_EQ(in->facts().kind, c.kind) << c.name;
    EXPECT_EQ(in->facts().identity.same_file(out_facts.identity), c.is_output)
        << c.name;
  }
  // The listing refuses the folder and standard output's own file.
  ListingInputs inputs(fs, out_facts);
  std::string err;
  EXPECT_FALSE(inputs.open(out_name, OpenMode::kMayWait, &err));
  EXPECT_EQ(err, "input file is output file");
  EXPECT_FALSE(inputs.open(dir.at("sub"), OpenMode::kMayWait, &err));
  EXPECT_EQ(err, "Permission denied");
  EXPECT_TRUE(inputs.open(other, OpenMode::kMayWait, &err)) << err;
  CloseHandle(out);
}

TEST(Win32FileSystem, TheNulDeviceReadsEmpty) {
  Win32FileSystem fs;
  std::string err;
  auto in = fs.open("NUL", OpenMode::kMayWait, &err);
  ASSERT_TRUE(in) << err;
  EXPECT_EQ(read_all(*in), "");
}

TEST(Win32FileSystem, TempFileGivesBackWhatWasAppended) {
  Win32FileSystem fs;
  std::string folder, err;
  auto spool = fs.make_temp_file(&folder, &err);
  ASSERT_TRUE(spool) << err;
  EXPECT_FALSE(folder.empty());
  std::string bytes(100000, 'x');
  // The literal is split after \x1a because a hexadecimal escape takes in as many hex digits as
  // follow, and the "e" of "end" is one.
  bytes +=
      "\r\n\x1a"
      "end";
  // The two pieces are 50000 and 50006 bytes, so the second must land after the first and not over
  // it. The rewind is needed before reading, as appending leaves the position at the end.
  ASSERT_TRUE(spool->append(bytes.data(), 50000, &err)) << err;
  ASSERT_TRUE(spool->append(bytes.data() + 50000, bytes.size() - 50000, &err));
  ASSERT_TRUE(spool->rewind(&err)) << err;
  EXPECT_EQ(read_all(*spool), bytes);
}

TEST(Win32FileSystem, TempFileInAFolderNamedInAnyScript) {
  TempDir dir;
  const std::string folder = dir.at("\xd0\xb2\xd1\x80\xd0\xb5\xd0\xbc\xd1\x8f");
  win32_testing::make_folder(folder);
  wchar_t saved[MAX_PATH + 1];
  // A size of 0 is taken as "not set"; the restoring call then passes nullptr, which deletes the
  // variable again.
  const DWORD saved_size = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH + 1);
  ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", wide(folder).c_str()));
  Win32FileSystem fs;
  std::string got_folder, err;
  auto spool = fs.make_temp_file(&got_folder, &err);
  // TMP is restored before the first assertion on the result, because a failed ASSERT leaves the
  // test at once and later tests would otherwise use a folder that is gone.
  SetEnvironmentVariableW(L"TMP", saved_size > 0 ? saved : nullptr);
  ASSERT_TRUE(spool) << err;
  EXPECT_EQ(got_folder, folder);
  ASSERT_TRUE(spool->append("abc", 3, &err)) << err;
  ASSERT_TRUE(spool->rewind(&err)) << err;
  EXPECT_EQ(read_all(*spool), "abc");
}

// Windows itself looks variables up without regard to case, so a bare system lookup would find
// VELLIX_TEST_UPPER under its lower-case spelling. The lookup must also keep a variable set to
// nothing ("") apart from one not set (nullopt), and must not accept VELLIX_TEST_LONGER when asked
// for its beginning, VELLIX_TEST_LONG.
TEST(Win32Environment, MatchesTheExactName) {
  ASSERT_TRUE(SetEnvironmentVariableA("VELLIX_TEST_UPPER", "~E\"x\""));
  ASSERT_TRUE(SetEnvironmentVariableA("vellix_test_lower", "low"));
  ASSERT_TRUE(SetEnvironmentVariableA("VELLIX_TEST_EMPTY", ""));
  ASSERT_TRUE(SetEnvironmentVariableA("VELLIX_TEST_LONGER", "no"));
  Win32Environment env;
  EXPECT_EQ(env.get("VELLIX_TEST_UPPER"), "~E\"x\"");
  EXPECT_EQ(env.get("vellix_test_upper"), std::nullopt);
  EXPECT_EQ(env.get("vellix_test_lower"), "low");
  EXPECT_EQ(env.get("VELLIX_TEST_LOWER"), std::nullopt);
  EXPECT_EQ(env.get("VELLIX_TEST_EMPTY"), "");
  EXPECT_EQ(env.get("VELLIX_TEST_LONG"), std::nullopt);
  EXPECT_EQ(env.get("VELLIX_TEST_UNSET"), std::nullopt);
}

TEST(HandleSink, WritesBytesUnchangedAndKnowsWhereTheyGo) {
  TempDir dir;
  std::string name = dir.at("out.bin");
  // Read access is asked for as well, because share mode 0 leaves this handle as the only way to
  // read the result back.
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, CREATE_ALWAYS, 0, nullptr);
  HANDLE nul =
      CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);

  // Each sink must take up the standard handle when it is constructed and keep it: the three are
  // made in turn under different handles, and the writes come after the original is back. A sink
  // that looked the handle up at each write would send all three to the same place.
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  HandleSink to_file(StandardHandle::kOutput);
  SetStdHandle(STD_OUTPUT_HANDLE, nul);
  HandleSink to_nul(StandardHandle::kOutput);
  SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  HandleSink to_nothing(StandardHandle::kOutput);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);

  EXPECT_EQ(to_file.facts().kind, FileKind::kRegular);
  EXPECT_EQ(to_nul.facts().kind, FileKind::kCharDevice);
  EXPECT_EQ(to_nothing.facts().kind, FileKind::kOther);

  // Nine bytes with the length given, as the zero before "z" would end a plain literal. The bare
  // line feed must not gain a carriage return.
  const std::string bytes("a\nb\r\n\x1a\f\0z", 9);
  std::string err;
  EXPECT_TRUE(to_file.write(bytes.data(), bytes.size(), &err)) << err;
  EXPECT_TRUE(to_nul.write(bytes.data(), bytes.size(), &err)) << err;
  EXPECT_FALSE(to_nothing.write(bytes.data(), bytes.size(), &err));
  EXPECT_EQ(err, "Bad file descriptor");

  // The sink wrote through this same handle, so the file position stands at 9 and a read without
  // moving back would give nothing.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buf[32];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), bytes);
  CloseHandle(file);
  CloseHandle(nul);
}

TEST(Win32Reason, StandardTextsAndTheSystemsOwn) {
  EXPECT_EQ(win32_reason(ERROR_FILE_NOT_FOUND), "No such file or directory");
  EXPECT_EQ(win32_reason(ERROR_ACCESS_DENIED), "Permission denied");
  EXPECT_EQ(win32_reason(ERROR_TOO_MANY_OPEN_FILES), "Too many open files");
  // This code has no fixed text here, and the system's wording varies with its language, so only
  // the shape is checked. System messages usually end in a period and a line break, which would
  // spoil a one-line message.
  std::string other = win32_reason(ERROR_CRC);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(other.find_first_of("\r\n"), std::string::npos) << other;
  EXPECT_NE(other.back(), '.') << other;
}

// A lone surrogate is kept as the three bytes its value would take by the usual UTF-8 pattern:
// 0xD800 is 1101 100000 000000 in bits, giving ED A0 80. That keeps the conversion reversible, so
// a file with such a name can still be opened. A proper pair, D83D DE00, joins into U+1F600 and
// takes four bytes; the same halves in reverse order stay two lone ones.
TEST(Win32Text, NamesConvertBothWaysExactly) {
  const struct {
    std::wstring wide;
    std::string utf8;
    std::string shown;  // empty: as utf8
  } cases[] = {
      {L"abc.c", "abc.c", ""},
      {L"caf\u00e9.c", "caf\xc3\xa9.c", ""},
      {L"\u0436\u0443\u043a.c", "\xd0\xb6\xd1\x83\xd0\xba.c", ""},
      {L"\u65e5\u672c.c", "\xe6\x97\xa5\xe6\x9c\xac.c", ""},
      {L"\xd83d\xde00.c", "\xf0\x9f\x98\x80.c", ""},
      {L"\xffff", "\xef\xbf\xbf", ""},
      // Lone surrogates, which Windows allows in names: kept in the
      // generalized form, shown as U+FFFD.
      {L"a\xd800.c", "a\xed\xa0\x80.c", "a\xef\xbf\xbd.c"},
      {L"\xdfff", "\xed\xbf\xbf", "\xef\xbf\xbd"},
      {L"\xde00\xd83d", "\xed\xb8\x80\xed\xa0\xbd", "\xef\xbf\xbd\xef\xbf\xbd"},
      {L"x\xdbff", "x\xed\xaf\xbf", "x\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    // A filled `shown` doubles as the mark of a case with a lone surrogate.
    const bool lone = !c.shown.empty();
    const std::string shown = lone ? c.shown : c.utf8;
    EXPECT_EQ(utf8_from_wide(c.wide), c.utf8) << c.utf8;
    EXPECT_EQ(wide_from_utf8(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(holds_lone_surrogate(c.utf8), lone) << c.utf8;
    EXPECT_EQ(shown_utf8(c.utf8), shown) << c.utf8;
    // The expected value comes from the system's own converter, not from the functions under test;
    // it can serve here because `shown` no longer holds a surrogate.
    EXPECT_EQ(shown_wide(c.utf8), wide(shown)) << c.utf8;
  }
}

TEST(Win32Text, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // Each byte that cannot be decoded gives its own U+FFFD, so the count matters: the cut-short E6
  // 97 gives two, not one for the whole sequence. F4 90 80 80 would decode to 0x110000, one past
  // the last code point, and gives four.
  const struct {
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"a\xff", L"a\xfffd"},
      {"\xc0\xaf", L"\xfffd\xfffd"},  // an overlong "/"
      {"\xe6\x97", L"\xfffd\xfffd"},  // cut short
      {"\x80z", L"\xfffdz"},          // a stray continuation byte
      {"\xf4\x90\x80\x80", L"\xfffd\xfffd\xfffd\xfffd"},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wide_from_utf8(c.bytes), c.wide) << c.bytes;
  }
}

TEST(Win32FileSystem, OpensNamesInEveryScript) {
  TempDir dir;
  Win32FileSystem fs;
  Win32DirectorySearch search;
  for (const ScriptName& name : kScriptNames) {
    const std::string path = dir.path() + "\\" + name.utf8;
    write_file(path, "text of " + name.utf8);
    EXPECT_TRUE(fs.exists(path)) << name.utf8;
    EXPECT_TRUE(search.names_entry(path)) << name.utf8;
    std::string err;
    auto in = fs.open(path, OpenMode::kMayWait, &err);
    ASSERT_TRUE(in) << name.utf8 << ": " << err;
    EXPECT_EQ(read_all(*in), "text of " + name.utf8);
  }
  // The search reports each name as it is, whatever the order it keeps.
  std::vector<std::string> found;
  // Passing a pattern starts a search, nullopt asks for the next match of the same search, and an
  // empty answer ends it. The names come back without their folder.
  for (auto n = search.next_directory_entry(dir.path() + "\\*.c"); n;
       n = search.next_directory_entry(std::nullopt)) {
    found.push_back(*n);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (const ScriptName& name : kScriptNames) names.push_back(name.utf8);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(found, names);
}

TEST(Win32Names, TheByteListingSpellsNamesInTheAnsiCodePage) {
  Win32Names names;
  for (const ScriptName& name : kScriptNames) {
    std::optional<std::string> want = code_page_name(name);
    // The code page is the same for the whole process, so the skip strikes at the first name or
    // not at all, and it also leaves out the checks after the loop.
    if (!want) GTEST_SKIP() << "no spellings for code page " << GetACP();
    std::string scratch;
    EXPECT_EQ(names.listing_name(name.utf8, &scratch), *want) << name.utf8;
    EXPECT_TRUE(names.shown_in_full(name.utf8)) << name.utf8;
  }
  std::string scratch;
  EXPECT_EQ(names.listing_name("a\xed\xa0\x80.c", &scratch), "a?.c");
  EXPECT_FALSE(names.shown_in_full("a\xed\xa0\x80.c"));
  // Best fit would make this "a": the printer gets '?' instead.
  EXPECT_EQ(names.listing_name("\xc4\x81", &scratch), "?");
}

TEST(Win32Text, LongPathsTakeTheLongFormOfTheirFullPath) {
  // Wine reaches long paths in the plain form too; Windows does not.
  const std::string base = "C:\\" + std::string(200, 'd');
  const std::string name = std::string(60, 'n') + ".c";
  const std::wstring full = wide(base + "\\" + name);
  // Short paths must come back untouched, even with ".." or "/" in them. In the long form the
  // system no longer resolves either, so both must be worked out before the prefix goes on. A
  // share path of 15 + 250 characters swaps its two leading backslashes for \\?\UNC\, and a path
  // that already has the prefix does not get a second one.
  const struct {
    std::string given;
    std::wstring path;
  } cases[] = {
      {"a.c", L"a.c"},
      {"NUL", L"NUL"},
      {"C:\\x\\..\\y/z.c", L"C:\\x\\..\\y/z.c"},
      {"\xd0\xb6.c", L"\u0436.c"},
      {base + "\\" + name, L"\\\\?\\" + full},
      {base + "/sub/../" + name, L"\\\\?\\" + full},
      {"\\\\server\\share\\" + std::string(250, 'u'),
       L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L'u')},
      {"\\\\?\\" + base + "\\" + name, L"\\\\?\\" + full},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(system_path(c.given), c.path) << c.given;
  }
  // Two separate limits count here: 255 characters for one part and 32767 for the whole path. This
  // path has 270 characters with its prefix, and its longest part has 200; the next one fails on a
  // single part of 256.
  EXPECT_FALSE(path_too_long(L"\\\\?\\" + full));
  EXPECT_TRUE(path_too_long(L"C:\\" + std::wstring(256, L'p')));
  // Its parts are just 100 characters, so only the total can be at fault: from 6 characters, 325
  // rounds of 101 reach 32831.
  std::wstring deep = L"\\\\?\\C:";
  while (deep.size() <= 32767) deep += L"\\" + std::wstring(100, L'q');
  EXPECT_TRUE(path_too_long(deep));
}

// A found name's last part stays exactly as the search gave it; the folder
// before it is resolved as a typed one is, from the current folder.
TEST(Win32Text, AFoundNameTakesTheLiteralFormOfItsFullPath) {
  wchar_t here[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, here);
  ASSERT_GT(n, 0u);
  std::wstring folder(here, n);
  // The current folder ends in a backslash only when it is the root of a drive.
  if (folder.back() != L'\\') folder += L'\\';
  const std::wstring literal = L"\\\\?\\" + folder;
  const struct {
    std::string given;
    std::wstring path;
  } cases[] = {
      {"t.c.", literal + L"t.c."},
      {"s.c ", literal + L"s.c "},
      {"aux.c", literal + L"aux.c"},
      {"COM1", literal + L"COM1"},
      {"sub/../src/u..", literal + L"src\\u.."},
      {"C:\\x\\t.c.", L"\\\\?\\C:\\x\\t.c."},
      {"\\\\.\\C:\\x\\t.c.", L"\\\\?\\C:\\x\\t.c."},
      {"\\\\?\\C:\\x\\..\\t.c.", L"\\\\?\\C:\\x\\..\\t.c."},
      {"\\\\server\\share\\t.c.", L"\\\\?\\UNC\\server\\share\\t.c."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exact_path(c.given), c.path) << c.given;
  }
}

TEST(Win32FileSystem, ReachesPathsLongerThanMaxPath) {
  TempDir dir;
  const std::string folder = long_folder(dir.path(), 300, "x.c");
  const std::string file = folder + "\\x.c";
  ASSERT_GE(file.size(), 300u);
  write_file(file, "far\n");
  Win32FileSystem fs;
  EXPECT_TRUE(fs.exists(file));
  // The path climbs out of the last folder and back in, with a forward slash before the file, so
  // it is found only if both are resolved before the long form is used.
  EXPECT_TRUE(fs.exists(folder + "\\..\\" +
                        folder.substr(folder.rfind('\\') + 1) + "/x.c"));
  std::string err;
  auto in = fs.open(file, OpenMode::kMayWait, &err);
  ASSERT_TRUE(in) << err;
  EXPECT_EQ(read_all(*in), "far\n");

  Win32DirectorySearch search;
  EXPECT_EQ(search.next_directory_entry(folder + "\\*.c"), "x.c");
  EXPECT_TRUE(search.names_entry(file));

  // Missing, and past what any call reaches: a part of 300 characters.
  const struct {
    std::string name;
    bool exists;
    std::string reason;
  } cases[] = {
      {folder + "\\missing.c", false, "No such file or directory"},
      {dir.path() + "\\" + std::string(300, 'z') + ".c", true,
       "File name too long"},
      {folder + "\\" + std::string(256, 'z'), true, "File name too long"},
  };
  for (const auto& c : cases) {
    // A name too long for the system counts as existing although no such file can be there;
    // opening it then gives the reason. A name that is merely missing counts as absent.
    EXPECT_EQ(fs.exists(c.name), c.exists) << c.name.size();
    EXPECT_FALSE(fs.open(c.name, OpenMode::kMayWait, &err)) << c.name.size();
    EXPECT_EQ(err, c.reason) << c.name.size();
  }
  // The open file is closed first, since Windows may otherwise keep it, and with it the folders
  // above it, from being removed.
  in.reset();
  remove_tree(L"\\\\?\\" + wide(dir.path()));
}

TEST(MessageSink, RedirectedMessagesAreUtf8WithLoneSurrogatesShown) {
  TempDir dir;
  std::string name = dir.at("err.txt");
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  // As with HandleSink, the sink takes the handle while it is being constructed, so the real
  // standard error can return before anything is written.
  SetStdHandle(STD_ERROR_HANDLE, file);
  MessageSink sink;
  SetStdHandle(STD_ERROR_HANDLE, saved);
  EXPECT_EQ(sink.facts().kind, FileKind::kRegular);
  // The name carries ED A0 80, the kept form of a lone 0xD800, which is not valid UTF-8; the file
  // must receive EF BF BD in its place and the other bytes unchanged.
  const std::string message =
      "\xd0\xb6\xd1\x83\xd0\xba.c a\xed\xa0\x80.c: Permission denied\r\n";
  std::string err;
  ASSERT_TRUE(sink.write(message.data(), message.size(), &err)) << err;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buf[64];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(
      std::string(buf, got),
      "\xd0\xb6\xd1\x83\xd0\xba.c a\xef\xbf\xbd.c: Permission denied\r\n");
  CloseHandle(file);
}

}  // namespace
}  // namespace vellix
