// The system's monospaced font as fontconfig finds it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "font/truetype_font.h"
#include "host/host.h"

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
  std::optional<std::string> file = ProcessDefaults().font_file();
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, fc_match_monospace());
  ProcessHost process;
  std::string err;
  std::optional<TrueTypeFont> font =
      load_font_file(process.host().fs, *file, &err);
  ASSERT_TRUE(font) << err;
  EXPECT_TRUE(font->metrics().fixed_pitch);
  EXPECT_NE(font->glyph_for('A'), 0);
}

TEST(PosixFontsTest, NothingWhenFontconfigKnowsNoFont) {
  std::string dir = (fs::temp_directory_path() / "vellix-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  fs::create_directory(dir + "/fonts");
  std::ofstream(dir + "/fonts.conf")
      << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir
      << "/fonts</dir><cachedir>" << dir << "/cache</cachedir></fontconfig>\n";
  const char* saved = getenv("FONTCONFIG_FILE");
  const std::optional<std::string> before =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
  std::optional<std::string> file = ProcessDefaults().font_file();
  if (before) {
    setenv("FONTCONFIG_FILE", before->c_str(), 1);
  } else {
    unsetenv("FONTCONFIG_FILE");
  }
  fs::remove_all(dir);
  EXPECT_FALSE(file) << *file;
}

}  // namespace
}  // namespace vellix
