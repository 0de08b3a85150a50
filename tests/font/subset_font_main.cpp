// Writes the subset of a font that a text needs, for the check of subsets
// with other programs' font readers and PDF renderers.
//   subset_font FONT TEXT OUT   (TEXT in UTF-8)
// Prints the glyph of each character of TEXT, comma-separated.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "font/truetype_font.h"
#include "host/host.h"
#include "text/utf8_decoder.h"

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
  vellix::Utf8Decoder decoder;
  for (const char* p = argv[2]; *p != '\0'; ++p) {
    decoder.feed(static_cast<unsigned char>(*p), [&](vellix::Decoded d) {
      const uint16_t g = font->glyph_for(d.value);
      used[g] = true;
      glyphs += (glyphs.empty() ? "" : ",") + std::to_string(g);
    });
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
