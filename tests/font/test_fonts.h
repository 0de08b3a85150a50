// What the font tests share: Debian's DejaVu Sans Mono read once, the
// glyph ids fontTools reads from it, the edits that make a damaged or
// refused font of it, and the check that each edit gives its message.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "font/truetype_font.h"
#include "host/host.h"
#include "support/font_tables.h"
#include "support/whole_file.h"

namespace vellix::testing {

// Debian's fonts-dejavu-core; the glyph ids below are those fontTools
// reads from it.
constexpr char kFontPath[] = VELLIX_TEST_FONT;
constexpr uint16_t kGlyphA = 36, kGlyphE = 72, kGlyphAcute = 118,
                   kGlyphEAcute = 171;

inline const TrueTypeFont& dejavu() {
  static const TrueTypeFont font = [] {
    ProcessHost process;
    std::string err;
    std::optional<TrueTypeFont> f =
        load_font_file(process.host().fs, kFontPath, &err);
    if (!f) {
      ADD_FAILURE() << err;
      std::abort();
    }
    return *f;
  }();
  return font;
}

inline std::string dejavu_bytes() { return dejavu().bytes(); }

inline uint32_t table_offset(const std::string& font, const char* tag) {
  return find_table(font, tag)->offset;
}

inline void rename_table(std::string* font, const char* from, const char* to) {
  std::memcpy(font->data() + find_table(*font, from)->record, to, 4);
}

inline uint32_t loca_entry_at(const std::string& font, uint32_t glyph) {
  return table_offset(font, "loca") + 4 * glyph;  // the font's loca is long
}

inline void set_fs_type(std::string* font, uint32_t fs_type) {
  set16(font, table_offset(*font, "OS/2") + 8, fs_type);
}

/// An edit of DejaVu and what parsing the edited font gives.
struct FontEdit {
  const char* what;
  std::function<void(std::string*)> edit;
  const char* message;  // nullptr: the font is accepted
};

/// Parses DejaVu with each edit made: a refused font's message holds the
/// case's, an accepted one still maps "A" and subsets.
inline void expect_parse_results(const std::vector<FontEdit>& cases) {
  for (const FontEdit& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = dejavu_bytes();
    c.edit(&bytes);
    std::string err;
    std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
    if (c.message == nullptr) {
      ASSERT_TRUE(font) << err;
      EXPECT_EQ(font->glyph_for('A'), kGlyphA);
      EXPECT_EQ(font->subset({}).empty(), false);
    } else {
      EXPECT_FALSE(font);
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
}

}  // namespace vellix::testing
