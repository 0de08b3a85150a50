/*
 * Spells numbers, names and text by appending to the caller's string. Reals become whole
 * hundredths first and then take the integer path, so no floating-point formatting is involved.
 * Text goes from UTF-8 to code points, then to UTF-16 units, then to hex digits.
 */
#include "pdf/pdf_syntax.h"

#include <charconv>
#include <limits>

#include "text/hex_digits.h"
#include "text/utf8_decoder.h"

namespace vellix {

void append_hex(std::string* out, uint64_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out->push_back(kHexDigits[(value >> shift) & 0xF]);
}

void append_int(std::string* out, int64_t value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out->append(digits, result.ptr);
}

long long round_to_whole(double value) {
  // 2^63: the first double past the range of long long.
  constexpr double kPastRange = 9223372036854775808.0;
  // Written as a negated range test so that NaN, which fails every comparison, is caught too; the
  // cast below is undefined for such values.
  if (!(value >= -kPastRange && value < kPastRange))
    return std::numeric_limits<long long>::min();
  // The cast drops the fraction, and the fraction is exact: `value` and its
  // whole part differ only in the bits below the point.
  const auto whole = static_cast<long long>(value);
  const double fraction = value - static_cast<double>(whole);
  // Comparing the fraction, rather than adding 0.5 before the cast, keeps 0.49999999999999994 at
  // 0, where the sum would round up to 1.
  if (fraction >= 0.5) return whole + 1;
  if (fraction <= -0.5) return whole - 1;
  return whole;
}

void append_real(std::string* out, double value) {
  // -3.456 gives -346 and so "-3.46"; 2.5 gives 250 and so "2.5"; -0.001 gives 0, so no "-0"
  // appears.
  long long hundredths = round_to_whole(value * 100);
  if (hundredths < 0) {
    out->push_back('-');
    hundredths = -hundredths;
  }
  append_int(out, hundredths / 100);
  long long frac = hundredths % 100;
  if (frac == 0) return;
  out->push_back('.');
  out->push_back(static_cast<char>('0' + frac / 10));
  if (frac % 10 != 0) out->push_back(static_cast<char>('0' + frac % 10));
}

void append_reals(std::string* out, std::initializer_list<double> values) {
  bool first = true;
  for (double value : values) {
    if (!first) out->push_back(' ');
    append_real(out, value);
    first = false;
  }
}

void append_ref(std::string* out, uint32_t number) {
  append_int(out, number);
  out->append(" 0 R");
}

void append_name(std::string* out, std::string_view text) {
  out->push_back('/');
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    // The # is escaped as well, since it starts an escape: "A#" becomes "/A#23".
    bool plain = b > 0x20 && b < 0x7F && b != '#' && b != '/' && b != '%' &&
                 b != '(' && b != ')' && b != '<' && b != '>' && b != '[' &&
                 b != ']' && b != '{' && b != '}';
    if (plain) {
      out->push_back(c);
    } else {
      out->push_back('#');
      out->push_back(kHexDigits[b >> 4]);
      out->push_back(kHexDigits[b & 0xF]);
    }
  }
}

void append_utf16_hex(std::string* out, char32_t code_point) {
  if (code_point >= 0x10000) {
    // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
    char32_t v = code_point - 0x10000;
    append_hex(out, 0xD800 + (v >> 10), 4);
    append_hex(out, 0xDC00 + (v & 0x3FF), 4);
  } else {
    append_hex(out, code_point, 4);
  }
}

void append_text_string(std::string* out, std::string_view utf8) {
  out->append("<FEFF");
  Utf8Decoder decoder;
  auto emit = [out](Decoded d) {
    append_utf16_hex(out, d.bad ? 0xFFFD : d.value);
  };
  for (char c : utf8) decoder.feed(static_cast<unsigned char>(c), emit);
  decoder.flush(emit);
  out->push_back('>');
}

}  // namespace vellix
