// The font reader on any bytes: parsing, character look-up, advances and
// subsets never read past the input, and a font that parses gives glyphs
// it has and sound subsets. The seeds are small fonts that fontTools'
// subsetter cut from DejaVu Sans Mono (one a collection of one of them),
// and two with PostScript outlines cut from Nimbus Mono PS (name-keyed)
// and Noto Sans CJK (CID-keyed).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "font/truetype_font.h"
#include "fuzz/fuzz_check.h"
#include "support/font_tables.h"

namespace vellix::fuzz {
namespace {

// True when `sub` is a font file whose checksums add up.
bool sound_file(const std::string& sub) {
  return sub.size() >= 12 && sub.size() % 4 == 0 &&
         testing::font_checksum(sub) == 0xB1B0AFBA;
}

}  // namespace

void fuzz_one(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string err;
  std::optional<TrueTypeFont> font = TrueTypeFont::parse(bytes, &err);
  if (!font) {
    check(!err.empty(), "a refusal without a message");
    return;
  }
  const uint16_t count = font->glyph_count();
  check(count > 0, "a font without glyphs");
  check(!font->metrics().postscript_name.empty(), "no PostScript name");
  for (char c : font->metrics().postscript_name) {
    check(c > ' ' && c <= '~' &&
              std::string("()<>[]{}/%#").find(c) == std::string::npos,
          "a PostScript name unsafe in a PDF name");
  }
  // Every ASCII character, and characters spelled by the input's bytes.
  for (char32_t c = 0; c < 0x80; ++c) {
    check(font->glyph_for(c) < count, "a glyph the font does not have");
  }
  for (size_t i = 0; i + 4 <= size; i += 61) {
    const char32_t c = char32_t{data[i]} << 24 | char32_t{data[i + 1]} << 16 |
                       char32_t{data[i + 2]} << 8 | data[i + 3];
    check(font->glyph_for(c) < count, "a glyph the font does not have");
    check(font->glyph_for(c & 0x1FFFFF) < count,
          "a glyph the font does not have");
  }
  for (uint32_t g = 0; g <= count; ++g) {
    check(font->advance_width(static_cast<uint16_t>(g)) ==
              font->advance_width(g < count ? static_cast<uint16_t>(g) : 0),
          "an advance for a glyph the font does not have");
  }

  // Whether each glyph draws: its outline followed through composites or
  // subroutines, which must end however they loop.
  for (uint32_t g = 0; g < count; ++g)
    font->has_outline(static_cast<uint16_t>(g));
  check(!font->has_outline(count),
        "an outline for a glyph the font does not have");

  // Glyphs marked by the input's bits.
  std::vector<bool> used(count);
  for (size_t g = 0; g < count && size > 0; ++g) {
    used[g] = (data[(g / 8) % size] >> (g % 8) & 1) != 0;
  }
  const std::string sub = font->subset(used);
  if (font->has_cff_outlines()) {
    // A CFF subset holds glyph 0 and the glyphs used, and reads back.
    size_t kept = 1;
    for (size_t g = 1; g < count; ++g) kept += used[g] || !font->may_subset();
    CffOutlines back;
    std::string why;
    check(back.read(ByteSpan(sub.data(), sub.size()),
                    static_cast<uint16_t>(kept), &why),
          "a CFF subset that does not read back");
    return;
  }
  check(sound_file(sub), "a subset whose checksums are wrong");
  // The subset is a font of its own that maps the characters of the glyphs
  // used as the whole font does, and none that it does not.
  std::optional<TrueTypeFont> part = TrueTypeFont::parse(sub, &err);
  check(part.has_value(), "a subset that does not parse");
  auto same_glyph = [&](char32_t c) {
    const uint16_t g = font->glyph_for(c), kept = part->glyph_for(c);
    check(kept == 0 || kept == g, "a subset maps a character elsewhere");
    check(!used[g] || kept == g, "a subset lost a character of its glyphs");
  };
  for (char32_t c = 0; c < 0x80; ++c) same_glyph(c);
  for (size_t i = 0; i + 4 <= size; i += 61) {
    same_glyph(
        (char32_t{data[i]} << 16 | char32_t{data[i + 1]} << 8 | data[i + 2]) %
        0x110000);
  }
  check(font->subset(used) == sub, "two subsets of the same glyphs differ");
  check(sound_file(font->subset(std::vector<bool>(count, true))),
        "the whole font rebuilt has wrong checksums");
  // A single font's used outlines are in the subset as they were.
  if (bytes.compare(0, 4, "ttcf") != 0) {
    const std::vector<std::string> before = testing::glyph_outlines(bytes);
    const std::vector<std::string> after = testing::glyph_outlines(sub);
    for (size_t g = 0; g < count; ++g) {
      if (!used[g]) continue;
      check(g < after.size(), "a used glyph left out");
      check(after[g].compare(0, before[g].size(), before[g]) == 0 &&
                after[g].size() - before[g].size() < 4,
            "a used glyph's outline changed");
    }
  }
}

}  // namespace vellix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellix::fuzz::fuzz_one(data, size);
  return 0;
}
