// Measures what embedding a font costs: the time to parse it and to cut a
// subset, and the size of the font file, of the whole font rebuilt with
// only the tables a PDF needs, and of the subset holding the glyphs of the
// characters in FILES, each raw and deflated as a PDF stream would be.
//   font_sizes FONT [FILES...]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "font/truetype_font.h"
#include "host/host.h"
#include "pdf/deflate.h"
#include "text/utf8_decoder.h"

namespace {

// The size of `bytes` deflated at zlib's default level, as one stream.
size_t deflated_size(const std::string& bytes) {
  vellix::Deflater deflater(Z_DEFAULT_COMPRESSION);
  std::string out;
  std::string err;
  return deflater.compress(bytes, &out, &err) ? out.size() : 0;
}

// Marks the glyph of each character of UTF-8 `text` (a byte that is not
// UTF-8 is passed over).
void mark_characters(const vellix::TrueTypeFont& font, const std::string& text,
                     std::vector<bool>* used) {
  vellix::Utf8Decoder decoder;
  auto mark = [&](vellix::Decoded d) {
    if (!d.bad) (*used)[font.glyph_for(d.value)] = true;
  };
  for (char c : text) decoder.feed(static_cast<unsigned char>(c), mark);
  decoder.flush(mark);
}

// The median time of `rounds` calls of `f`, in milliseconds.
template <typename F>
double median_ms(int rounds, F f) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(
                        std::chrono::steady_clock::now() - start)
                        .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: font_sizes FONT [FILES...]\n");
    return 2;
  }
  vellix::ProcessHost process;
  std::string err;
  std::optional<vellix::TrueTypeFont> font =
      vellix::load_font_file(process.host().fs, argv[1], &err);
  if (!font) {
    std::fprintf(stderr, "font_sizes: %s\n", err.c_str());
    return 1;
  }
  std::vector<bool> used(font->glyph_count());
  for (char32_t c = U' '; c <= U'~'; ++c) used[font->glyph_for(c)] = true;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    mark_characters(*font, std::string(std::istreambuf_iterator<char>(in), {}),
                    &used);
  }
  const double parse_ms = median_ms(21, [&] {
    std::string e;
    (void)vellix::TrueTypeFont::parse(font->bytes(), &e);
  });
  std::string sub;
  const double subset_ms = median_ms(21, [&] { sub = font->subset(used); });
  const std::string whole =
      font->subset(std::vector<bool>(font->glyph_count(), true));
  std::printf("font: %s, %u glyphs, %zu used (printable ASCII and FILES)\n",
              argv[1], font->glyph_count(),
              static_cast<size_t>(std::count(used.begin(), used.end(), true)));
  std::printf("parse %.3f ms, subset %.3f ms (median of 21)\n", parse_ms,
              subset_ms);
  std::printf("%-28s %9s %9s\n", "", "bytes", "deflated");
  std::printf("%-28s %9zu %9zu\n", "font file", font->bytes().size(),
              deflated_size(font->bytes()));
  std::printf("%-28s %9zu %9zu\n", "whole font, PDF tables only", whole.size(),
              deflated_size(whole));
  std::printf("%-28s %9zu %9zu\n", "subset", sub.size(), deflated_size(sub));
  return 0;
}
