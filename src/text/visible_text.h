// Text made visible: its control characters and the bytes that are not
// UTF-8 shown as marks, the same in the PDF's cells and in what is said on
// a terminal, so that no escape sequence reaches the terminal and a byte
// reads alike in both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/hex_digits.h"
#include "text/utf8_decoder.h"

namespace vellix {

/// The visible form of one decoded character or bad byte, when it has
/// one: a few bytes of ASCII.
struct Marker {
  char text[8] = {};
  uint8_t size = 0;  ///< 0 for a character shown as itself
  std::string_view view() const { return {text, size}; }
};

/// `d` as a marker: a byte that is not UTF-8 as "<FF>", a C0 control or
/// DEL as "^" and a letter ("^[" for ESC, "^?" for DEL, "^I" for a tab,
/// which the PDF expands before asking), a C1 control as "<U+0085>"; no
/// marker for any other character.
inline Marker marker_for(Decoded d) {
  Marker m;
  auto put = [&m](char c) { m.text[m.size++] = c; };
  auto hex = [&put](char32_t byte) {
    put(kHexDigits[(byte >> 4) & 0xF]);
    put(kHexDigits[byte & 0xF]);
  };
  if (d.bad) {
    put('<');
    hex(d.value);
    put('>');
  } else if (d.value < 0x20 || d.value == 0x7F) {
    put('^');
    put(static_cast<char>(d.value ^ 0x40));
  } else if (d.value >= 0x80 && d.value <= 0x9F) {
    for (char c : std::string_view("<U+00")) put(c);
    hex(d.value);
    put('>');
  }
  return m;
}

/// `text` (from outside: an environment variable's value, a file name)
/// with every marker_for() in place of what it stands for; everything
/// else as it is.
std::string visible_text(std::string_view text);

}  // namespace vellix
