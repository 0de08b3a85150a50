// The system's monospaced font as fontconfig finds it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "font/truetype_font.h"
#include "host/host.h"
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
  ASSERT_TRUE(ProcessDefaults().font_file(&file, &err)) << err;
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
    EXPECT_EQ(ProcessDefaults().font_file(&file, &err), c.error.empty())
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
        ProcessDefaults().fallback_fonts(
            "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", &refused),
        nullptr);
    EXPECT_EQ(refused, "the fontconfig file '" + fifo +
                           "' (named by FONTCONFIG_FILE) is a FIFO, not a "
                           "regular file");
  }
}

}  // namespace
}  // namespace vellix
