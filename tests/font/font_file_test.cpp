/*
 * Tests how a font file is loaded through a file system interface, and which message comes back
 * when it cannot be. Ordinary cases are served from memory, while devices, pipes and oversized
 * files are played by a stream without an end that adds up what it hands out. The stream is opened
 * through its own file system, which holds the facts reported for it and the running total. The
 * tests can thus tell refusal before reading from refusal after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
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

// A file of any kind and size that never ends, counting the bytes read.
class EndlessInput : public InputFile {
 public:
  EndlessInput(FileFacts facts, size_t* bytes_read)
      : facts_(facts), bytes_read_(bytes_read) {}
  bool read(char* buf, size_t cap, size_t* got, std::string*) override {
    // Every request is filled whole, so the total equals the sum of the sizes asked for and shows
    // exactly where the loader stopped.
    std::memset(buf, 0, cap);
    *got = cap;
    *bytes_read_ += cap;
    return true;
  }
  FileFacts facts() const override { return facts_; }

 private:
  FileFacts facts_;
  size_t* bytes_read_;
};

class EndlessFileSystem : public testing::MemoryFileSystem {
 public:
  FileFacts facts;
  // The stream is given away by open, so the total lives here to be read after loading; this
  // object has to outlive the streams it opens.
  size_t bytes_read = 0;
  std::unique_ptr<InputFile> open(const std::string&, OpenMode, std::string*,
                                  NameForm) override {
    return std::make_unique<EndlessInput>(facts, &bytes_read);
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
      // Only the start is compared, so err may say more after the expected text; a shorter err
      // still fails.
      EXPECT_EQ(err.substr(0, std::strlen(c.message)), c.message);
    }
  }
  // Only a regular file is read, and one past the limit is not: each is
  // refused before its first byte.
  struct Refused {
    FileFacts facts;
    const char* message;
  };
  const Refused refused[] = {
      {{FileKind::kCharDevice},
       "/dev/x: is a character device, not a font file"},
      {{FileKind::kPipe}, "/dev/x: is a pipe or FIFO, not a font file"},
      {{FileKind::kSocket}, "/dev/x: is a socket, not a font file"},
      {{FileKind::kOther}, "/dev/x: is another kind of file, not a font file"},
      {{FileKind::kRegular, {}, (size_t{128} << 20) + 1},
       "/dev/x: too large for a font file (over 128 MiB)"},
      {{FileKind::kRegular, {}, uint64_t{2} << 30},
       "/dev/x: too large for a font file (over 128 MiB)"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.message);
    EndlessFileSystem endless;
    endless.facts = c.facts;
    std::string err;
    EXPECT_FALSE(load_font_file(endless, "/dev/x", &err));
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(endless.bytes_read, 0u);
  }
  // A file that grows past the limit after it was opened is read no
  // further than the limit.
  EndlessFileSystem growing;
  // The reported 1000 bytes pass the size check, so only the count kept while reading can refuse
  // this file.
  growing.facts = {FileKind::kRegular, {}, 1000};
  std::string err;
  EXPECT_FALSE(load_font_file(growing, "/dev/x", &err));
  EXPECT_EQ(err, "/dev/x: too large for a font file (over 128 MiB)");
  // 128 MiB is 134217728 bytes; the one byte more tells a file over the limit from one that just
  // fills it.
  EXPECT_EQ(growing.bytes_read, (size_t{128} << 20) + 1);
}

}  // namespace
}  // namespace vellix
