// Writes the subset of a font that a text needs, for the check of subsets
// with other programs' font readers and PDF renderers.
//   subset_font FONT TEXT OUT   (TEXT in UTF-8)
// Prints the glyph of each character of TEXT, comma-separated.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/truetype_font.h"

namespace {

// The characters of well-formed UTF-8 `text`.
std::u32string decode(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < text.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out += c;
    i += n;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: subset_font FONT TEXT OUT\n");
    return 2;
  }
  vellix::ProcessHost process;
  std::string err;
  std::optional<vellix::TrueTypeFont> font =
      vellix::load_font_file(process.host().fs, argv[1], &err);
  if (!font) {
    std::fprintf(stderr, "subset_font: %s\n", err.c_str());
    return 1;
  }
  std::vector<bool> used(font->glyph_count());
  std::string glyphs;
  for (char32_t c : decode(argv[2])) {
    const uint16_t g = font->glyph_for(c);
    used[g] = true;
    glyphs += (glyphs.empty() ? "" : ",") + std::to_string(g);
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << font->subset(used);
  if (!out.flush()) {
    std::fprintf(stderr, "subset_font: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("%s\n", glyphs.c_str());
  return 0;
}
