// The Windows fonts folder's monospaced font. The wine test run puts a
// cour.ttf there; a real system has Consolas.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "font/truetype_font.h"
#include "host/host.h"
#include "host/win32_host.h"

namespace vellix {
namespace {

// A missing path and a directory both give false.
bool is_file(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

TEST(Win32Fonts, ConsolasElseCourierNewFromTheFontsFolder) {
  char dir[MAX_PATH];
  const UINT n = GetSystemWindowsDirectoryA(dir, MAX_PATH);
  ASSERT_GT(n, 0u);
  // On success n is the path length without the terminating null, so it serves as the string's
  // length.
  const std::string fonts = std::string(dir, n) + "\\Fonts\\";
  std::optional<std::string> expected;
  // With both fonts present, consola.ttf is expected; with neither, expected stays empty.
  if (is_file(fonts + "consola.ttf")) {
    expected = fonts + "consola.ttf";
  } else if (is_file(fonts + "cour.ttf")) {
    expected = fonts + "cour.ttf";
  }
  std::optional<std::string> file;
  std::string why;
  // Finding neither font is no failure: the call must still return true, with file left empty.
  ASSERT_TRUE(ProcessHost().host().system.font_file(&file, &why)) << why;
  ASSERT_EQ(file, expected);
  if (!file) return;
  Win32FileSystem fs;
  std::string err;
  std::optional<TrueTypeFont> font = load_font_file(fs, *file, &err);
  ASSERT_TRUE(font) << err;
  // Glyph 0 is TrueType's missing-character glyph, so nonzero means the font maps 'A'.
  EXPECT_NE(font->glyph_for('A'), 0);
}

}  // namespace
}  // namespace vellix
