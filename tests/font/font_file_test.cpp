#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "font/test_fonts.h"
#include "font/truetype_font.h"
#include "support/memory_host.h"

namespace vellix {
namespace {

using testing::dejavu_bytes;
using testing::set_fs_type;

// A file that never ends.
class EndlessInput : public InputFile {
 public:
  bool read(char* buf, size_t cap, size_t* got, std::string*) override {
    std::memset(buf, 0, cap);
    *got = cap;
    return true;
  }
  FileFacts facts() const override { return {FileKind::kCharDevice, {}}; }
};

class EndlessFileSystem : public testing::MemoryFileSystem {
 public:
  std::unique_ptr<InputFile> open(const std::string&, OpenMode, std::string*,
                                  NameForm) override {
    return std::make_unique<EndlessInput>();
  }
};

TEST(FontFileTest, LoadFontFileNamesTheFileInEachError) {
  testing::MemoryFileSystem fs;
  std::string restricted = dejavu_bytes();
  set_fs_type(&restricted, 0x0002);
  fs.add("restricted.ttf", restricted);
  fs.add("short.ttf", "not a font");
  fs.add("good.ttf", dejavu_bytes());
  fs.files["folder"].kind = FileKind::kDirectory;
  fs.add("failing.ttf", dejavu_bytes());
  fs.files["failing.ttf"].fail_after = 100;
  struct Case {
    const char* path;
    const char* message;  // nullptr: loads
  };
  const Case cases[] = {
      {"good.ttf", nullptr},
      {"missing.ttf", "missing.ttf: No such file or directory"},
      {"folder", "folder: is a directory, not a font file"},
      {"failing.ttf", "failing.ttf: Input/output error"},
      {"short.ttf", "short.ttf: not a TrueType font file (too short)"},
      {"restricted.ttf",
       "restricted.ttf: the font's licence forbids embedding it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string err;
    std::optional<TrueTypeFont> font = load_font_file(fs, c.path, &err);
    if (c.message == nullptr) {
      ASSERT_TRUE(font) << err;
      EXPECT_EQ(font->bytes(), dejavu_bytes());
    } else {
      EXPECT_FALSE(font);
      EXPECT_EQ(err.substr(0, std::strlen(c.message)), c.message);
    }
  }
  EndlessFileSystem endless;
  std::string err;
  EXPECT_FALSE(load_font_file(endless, "/dev/zero", &err));
  EXPECT_EQ(err, "/dev/zero: too large for a font file (over 128 MiB)");
}

}  // namespace
}  // namespace vellix
