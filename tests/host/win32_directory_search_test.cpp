#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "cmdline/command_line_text.h"
#include "host/win32_host.h"
#include "support/argument_lists.h"
#include "support/temp_dir.h"
#include "win32/wide_files.h"

namespace vellix {
namespace {

using Strings = std::vector<std::string>;
using testing::TempDir;

// Runs each test inside a fresh folder, so that patterns without a folder
// part search it.
class Win32Expansion : public ::testing::Test {
 protected:
  void SetUp() override {
    char old[MAX_PATH + 1];
    ASSERT_NE(GetCurrentDirectoryA(sizeof old, old), 0u);
    old_folder_ = old;
    folder_ = std::make_unique<TempDir>();
    ASSERT_TRUE(SetCurrentDirectoryA(folder_->path().c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryA(old_folder_.c_str());
    folder_.reset();
  }

  void touch(const std::string& name,
             DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
    std::string path = folder_->write(name, "x");
    if (attributes != FILE_ATTRIBUTE_NORMAL) {
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes));
    }
  }

  // The arguments after word 0 for the argument text `text`.
  static Strings expand(const std::string& text) {
    Win32DirectorySearch search;
    ArgumentList list =
        arguments_from_command_line("vellix " + text, "", search);
    return testing::texts(list, 1);
  }

  std::unique_ptr<TempDir> folder_;
  std::string old_folder_;
};

TEST_F(Win32Expansion, ExpansionTableOnRealFiles) {
  for (const char* name : {"B.C", "A.C", "x.h"}) touch(name);
  folder_->make_folder("src");
  for (const char* name : {"src\\B.C", "src\\A.C"}) touch(name);
  folder_->make_folder("my dir");
  touch("my dir\\A.C");
  // The folder as seen from the root of its drive: "\users\...\vellix-N".
  const std::string rooted = folder_->path().substr(2);
  const std::string drive = folder_->path().substr(0, 2);

  const struct {
    std::string typed;
    Strings args;
  } cases[] = {
      {"*.c", {"A.C", "B.C"}},
      {R"(src\*.c)", {R"(src\A.C)", R"(src\B.C)"}},
      {"src/*.c", {"src/A.C", "src/B.C"}},
      {rooted + R"(\*.c)", {rooted + R"(\A.C)", rooted + R"(\B.C)"}},
      {drive + "*.c", {drive + "A.C", drive + "B.C"}},
      {"ab:*.c", {"ab:*.c"}},
      {R"("*.c")", {"*.c"}},
      {R"(x"y"*.c)", {"xy*.c"}},
      {R"("my dir"\*.c)", {R"(my dir\*.c)"}},
      {"b.c *.c a.c", {"b.c", "A.C", "B.C", "a.c"}},
      {R"(\"*.c)", {R"("*.c)"}},
      {R"(s*\A.C)", {R"(s*\A.C)"}},
      {"*.x", {"*.x"}},
      {R"(missing\*.c)", {R"(missing\*.c)"}},
      {"Q:*.c", {"Q:*.c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.typed), c.args) << c.typed;
}

TEST_F(Win32Expansion, SortsByByteValueWithNamesAsReported) {
  for (const char* name : {"a2.c", "_A.C", "Z.C", "MiXed.C"}) touch(name);
  EXPECT_EQ(expand("*.c"), (Strings{"MiXed.C", "Z.C", "_A.C", "a2.c"}));
}

TEST_F(Win32Expansion, NamesInEveryScriptSortByTheirUtf8Bytes) {
  // Code-point order, which UTF-16's would not be: the emoji's surrogates
  // sort before U+E000 there.
  const Strings names = {
      "abc.c",
      "caf\xc3\xa9.c",               // café
      "\xd0\xb6\xd1\x83\xd0\xba.c",  // Cyrillic
      "\xe6\x97\xa5\xe6\x9c\xac.c",  // CJK
      "\xe8\xa1\xa8.c",              // 0x95 0x5C in code page 932
      "\xef\xbd\xb1.c",              // halfwidth katakana, U+FF71
      "\xf0\x9f\x98\x80.c",          // beyond U+FFFF
  };
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    win32_testing::write_file(folder_->at(*it), "x");
  }
  win32_testing::make_folder(folder_->at("\xe3\x82\xbd"));  // ソ: 0x83 0x5C
  win32_testing::write_file(folder_->at("\xe3\x82\xbd\\a.c"), "x");
  EXPECT_EQ(expand("*.c"), names);
  EXPECT_EQ(expand("\xd0\xb6\xd1\x83\xd0\xba.c"), (Strings{names[2]}));
  // A pattern's folder ends at an ASCII backslash only, never inside a
  // character.
  EXPECT_EQ(expand("\xe3\x82\xbd\\*.c"), (Strings{"\xe3\x82\xbd\\a.c"}));
  EXPECT_EQ(expand("\"\xe8\xa1\xa8.c\" \xe8\xa1\xa8*"),
            (Strings{"\xe8\xa1\xa8.c", "\xe8\xa1\xa8.c"}));
}

TEST_F(Win32Expansion, HiddenAndSystemEntriesAreNotReported) {
  touch("a.c");
  touch("hidden.c", FILE_ATTRIBUTE_HIDDEN);
  touch("system.c", FILE_ATTRIBUTE_SYSTEM);
  touch("readonly.c", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(expand("*.c"), (Strings{"a.c", "readonly.c"}));
  EXPECT_EQ(expand("h*.c"), (Strings{"h*.c"}));
}

TEST_F(Win32Expansion, ReportsMatchingSubfolders) {
  touch("a.c");
  folder_->make_folder("sub.c");
  EXPECT_EQ(expand("*.c"), (Strings{"a.c", "sub.c"}));
}

TEST_F(Win32Expansion, OnlyDotEntriesLeaveThePatternAsTyped) {
  folder_->make_folder("empty");
  EXPECT_EQ(expand(R"(empty\*)"), (Strings{R"(empty\*)"}));
}

TEST_F(Win32Expansion, NamesEntryAsksTheSystem) {
  touch("a.c");
  touch("hidden.c", FILE_ATTRIBUTE_HIDDEN);
  folder_->make_folder("sub");
  Win32DirectorySearch search;
  const struct {
    std::string name;
    bool entry;
  } cases[] = {
      {"a.c", true},      {"A.C", true},  {"hidden.c", true},   {"sub", true},
      {"missing", false}, {"a.?", false}, {R"(sub.c)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(search.names_entry(c.name), c.entry) << c.name;
  }
}

TEST_F(Win32Expansion, NewPatternRestartsTheSearch) {
  for (const char* name : {"a.c", "b.c"}) touch(name);
  Win32DirectorySearch search;
  ASSERT_TRUE(search.next_directory_entry("*.c"));
  EXPECT_EQ(search.next_directory_entry("a*"), "a.c");
  EXPECT_EQ(search.next_directory_entry(std::nullopt), std::nullopt);
  EXPECT_EQ(search.next_directory_entry(std::nullopt), std::nullopt);
  EXPECT_EQ(search.next_directory_entry("*.none"), std::nullopt);
}

}  // namespace
}  // namespace vellix
