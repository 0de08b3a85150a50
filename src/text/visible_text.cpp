#include "text/visible_text.h"

#include "text/hex_digits.h"
#include "text/utf8_decoder.h"

namespace vellix {

std::string visible_text(std::string_view text) {
  std::string out;
  auto hex = [&out](char32_t byte) {
    out.push_back(kHexDigits[(byte >> 4) & 0xF]);
    out.push_back(kHexDigits[byte & 0xF]);
  };
  auto emit = [&](Decoded d) {
    if (d.bad) {
      out.push_back('<');
      hex(d.value);
      out.push_back('>');
    } else if (d.value < 0x20 || d.value == 0x7F) {
      out.push_back('^');
      out.push_back(static_cast<char>(d.value ^ 0x40));
    } else if (d.value >= 0x80 && d.value <= 0x9F) {
      out.append("<U+00");
      hex(d.value);
      out.push_back('>');
    } else if (d.value < 0x80) {
      out.push_back(static_cast<char>(d.value));
    } else {
      // Well-formed and not a control: the bytes it came from.
      const char32_t c = d.value;
      if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      }
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  };
  Utf8Decoder decoder;
  for (char c : text) decoder.feed(static_cast<unsigned char>(c), emit);
  decoder.flush(emit);
  return out;
}

}  // namespace vellix
