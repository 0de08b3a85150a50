#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/win32_host.h"
#include "listing/input_policy.h"
#include "support/read_input.h"
#include "support/temp_dir.h"

namespace vellix {
namespace {

using testing::TempDir;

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
  EXPECT_FALSE(fs.exists(dir.at("missing\\a.txt")));
}

TEST(Win32FileSystem, ReadsTheBytesUntranslated) {
  TempDir dir;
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
  HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  struct Case {
    std::string name;
    std::string reason;
  };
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
  HANDLE out = CreateFileA(out_name.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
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
  bytes +=
      "\r\n\x1a"
      "end";
  ASSERT_TRUE(spool->append(bytes.data(), 50000, &err)) << err;
  ASSERT_TRUE(spool->append(bytes.data() + 50000, bytes.size() - 50000, &err));
  ASSERT_TRUE(spool->rewind(&err)) << err;
  EXPECT_EQ(read_all(*spool), bytes);
}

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
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, CREATE_ALWAYS, 0, nullptr);
  HANDLE nul =
      CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);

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

  const std::string bytes("a\nb\r\n\x1a\f\0z", 9);
  std::string err;
  EXPECT_TRUE(to_file.write(bytes.data(), bytes.size(), &err)) << err;
  EXPECT_TRUE(to_nul.write(bytes.data(), bytes.size(), &err)) << err;
  EXPECT_FALSE(to_nothing.write(bytes.data(), bytes.size(), &err));
  EXPECT_EQ(err, "Bad file descriptor");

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
  std::string other = win32_reason(ERROR_CRC);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(other.find_first_of("\r\n"), std::string::npos) << other;
  EXPECT_NE(other.back(), '.') << other;
}

}  // namespace
}  // namespace vellix
