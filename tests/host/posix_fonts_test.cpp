// The system's monospaced font as fontconfig finds it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "font/truetype_font.h"
#include "host/host.h"
#include "host/system_defaults.h"
#include "support/memory_host.h"
#include "support/temp_dir.h"

namespace vellix {
namespace {

namespace fs = std::filesystem;

// What fontconfig's own fc-match answers for "monospace".
std::string fc_match_monospace() {
  std::string out;
  FILE* p = popen("fc-match -f '%{file}' monospace", "r");
  if (p == nullptr) return out;
  char buf[512];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(PosixFontsTest, FindsFontconfigsMonospacedFontAndItParses) {
  std::optional<std::string> file;
  std::string err;
  ASSERT_TRUE(ProcessHost().host().system.font_file(&file, &err)) << err;
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, fc_match_monospace());
  ProcessHost process;
  std::optional<TrueTypeFont> font =
      load_font_file(process.host().fs, *file, &err);
  ASSERT_TRUE(font) << err;
  EXPECT_TRUE(font->metrics().fixed_pitch);
  EXPECT_NE(font->glyph_for('A'), 0);
}

// Sets FONTCONFIG_FILE for one test and puts it back.
class ScopedConfigFile {
 public:
  explicit ScopedConfigFile(const std::string& value) {
    if (const char* saved = getenv("FONTCONFIG_FILE")) before_ = saved;
    setenv("FONTCONFIG_FILE", value.c_str(), 1);
  }
  ~ScopedConfigFile() {
    if (before_) {
      setenv("FONTCONFIG_FILE", before_->c_str(), 1);
    } else {
      unsetenv("FONTCONFIG_FILE");
    }
  }
  ScopedConfigFile(const ScopedConfigFile&) = delete;
  ScopedConfigFile& operator=(const ScopedConfigFile&) = delete;

 private:
  std::optional<std::string> before_;
};

TEST(PosixFontsTest, OnlyAMonospacedTrueTypeFont) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  const testing::TempDir temp;
  const std::string& dir = temp.path();
  struct Case {
    const char* what;
    std::vector<std::string> fonts;  // copied into the font folder
    std::string config;              // FONTCONFIG_FILE; empty: the test's
    std::optional<std::string> file;
    std::string error;  // empty: answered
  };
  const Case cases[] = {
      {"no fonts", {}, "", std::nullopt, ""},
      // "monospace" falls back to the proportional font, which is refused.
      {"only a proportional font", {"DejaVuSans.ttf"}, "", std::nullopt, ""},
      // Preferred for "monospace" by the configuration, yet passed over.
      {"a proportional font first",
       {"DejaVuSans.ttf", "DejaVuSansMono.ttf"},
       "",
       "DejaVuSansMono.ttf",
       ""},
  };
  for (const Case& c : cases) {
    const std::string fonts = dir + "/fonts";
    fs::remove_all(fonts);
    fs::create_directory(fonts);
    for (const std::string& font : c.fonts) {
      fs::copy_file(dejavu + font, fonts + "/" + font);
    }
    std::ofstream(dir + "/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts
        << "</dir><cachedir>" << dir << "/cache</cachedir>"
        << "<alias><family>monospace</family><prefer><family>DejaVu "
           "Sans</family></prefer></alias></fontconfig>\n";
    ScopedConfigFile config(c.config.empty() ? dir + "/fonts.conf" : c.config);
    std::optional<std::string> file = "unset";
    std::string err;
    EXPECT_EQ(ProcessHost().host().system.font_file(&file, &err),
              c.error.empty())
        << c.what;
    EXPECT_EQ(err, c.error) << c.what;
    if (!c.error.empty()) continue;
    if (c.file) {
      EXPECT_EQ(file, fonts + "/" + *c.file) << c.what;
    } else {
      EXPECT_FALSE(file) << c.what << ": " << file.value_or("");
    }
  }
}

// Asked for fallbacks after --font= named the main font, fontconfig has
// not been asked before: a FIFO as its configuration file must not make it
// wait for a writer.
TEST(PosixFontsTest, NoFallbackFontsFromAConfigurationFileThatIsAFifo) {
  const testing::TempDir temp;
  const std::string& dir = temp.path();
  const std::string fifo = dir + "/fonts.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    ScopedConfigFile config(fifo);
    std::string refused;
    EXPECT_EQ(
        ProcessHost().host().system.fallback_fonts(
            "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", &refused),
        nullptr);
    EXPECT_EQ(refused,
              "the fontconfig file '" + fifo +
                  "' (named by FONTCONFIG_FILE) is a pipe or FIFO, not a "
                  "regular file");
  }
}

// fontconfig is read once a run: the fallbacks asked for after the main
// font come from the configuration read for it, even once its file has
// been replaced by a FIFO that would make fontconfig wait.
TEST(PosixFontsTest, TheConfigurationIsCheckedAndReadOnceARun) {
  const testing::TempDir temp;
  const std::string& dir = temp.path();
  const std::string fonts = dir + "/fonts";
  fs::create_directory(fonts);
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                fonts + "/DejaVuSansMono.ttf");
  const std::string conf = dir + "/fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts
                      << "</dir><cachedir>" << dir
                      << "/cache</cachedir></fontconfig>\n";
  ScopedConfigFile config(conf);
  ProcessHost process;
  const SystemDefaults& system = process.host().system;
  std::optional<std::string> file;
  std::string err;
  ASSERT_TRUE(system.font_file(&file, &err)) << err;
  ASSERT_EQ(file, fonts + "/DejaVuSansMono.ttf");

  fs::remove(conf);
  ASSERT_EQ(mkfifo(conf.c_str(), 0600), 0);
  std::string refused;
  std::unique_ptr<FallbackFonts> fallbacks =
      system.fallback_fonts(*file, &refused);
  ASSERT_NE(fallbacks, nullptr) << refused;
  ASSERT_EQ(fallbacks->count(), 1u);
  EXPECT_EQ(fallbacks->face(0).path, *file);
}

// The configuration file is found as fontconfig finds it, from the
// environment the host is given: an absolute name, one under HOME, a
// relative one in the first folder of FONTCONFIG_PATH that has it, then in
// fontconfig's own. One that would hang the run or grow without end is
// refused before fontconfig is loaded.
TEST(PosixFontsTest, AConfigurationFileUnfitWhereverItIsNamedIsRefused) {
  const testing::TempDir temp;
  const std::string& dir = temp.path();
  fs::create_directories(dir + "/first");
  fs::create_directories(dir + "/second");
  fs::create_directories(dir + "/home");
  for (const char* fifo : {"/first/early.conf", "/second/fonts.conf",
                           "/second/both.conf", "/home/fonts.conf"}) {
    ASSERT_EQ(mkfifo((dir + fifo).c_str(), 0600), 0);
  }
  // Sparse: fontconfig would read all of one this large.
  constexpr uint64_t kMost = uint64_t{64} << 20;
  for (const char* name : {"large.conf", "most.conf", "both.conf"}) {
    std::ofstream made(dir + "/first/" + name);
  }
  fs::resize_file(dir + "/first/large.conf", kMost + 1);
  fs::resize_file(dir + "/first/most.conf", kMost);
  const std::string path =
      dir + "/first:" + dir + "/nowhere:" + dir + "/second";
  struct Case {
    std::string named;
    std::string file;  // the file refused; empty: none is
    std::string reason;
  };
  const std::string fifo = "is a pipe or FIFO, not a regular file";
  const Case cases[] = {
      {dir + "/second/fonts.conf", dir + "/second/fonts.conf", fifo},
      {"early.conf", dir + "/first/early.conf", fifo},
      {"fonts.conf", dir + "/second/fonts.conf", fifo},
      // The first folder that has it decides: a FIFO behind it is never read.
      {"both.conf", "", ""},
      {"~/fonts.conf", dir + "/home/fonts.conf", fifo},
      {"/dev/zero", "/dev/zero", "is a character device, not a regular file"},
      {dir + "/first", dir + "/first", "is a directory, not a regular file"},
      {"large.conf", dir + "/first/large.conf",
       "is too large (over 67108864 bytes)"},
      {"most.conf", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    testing::MapEnvironment env;
    env.vars = {{"FONTCONFIG_FILE", c.named},
                {"FONTCONFIG_PATH", path},
                {"HOME", dir + "/home"}};
    const ProcessDefaults system(env);
    std::optional<std::string> file;
    std::string err;
    EXPECT_EQ(system.font_file(&file, &err), c.file.empty());
    if (c.file.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, "the fontconfig file '" + c.file +
                         "' (named by FONTCONFIG_FILE) " + c.reason +
                         "; --font=FILE names a font without it");
    }
  }
}

}  // namespace
}  // namespace vellix
