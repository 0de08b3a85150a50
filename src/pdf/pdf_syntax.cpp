#include "pdf/pdf_syntax.h"

#include <charconv>
#include <cmath>

#include "font/utf8_decoder.h"

namespace vellix {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

void append_hex4(std::string* out, unsigned value) {
  for (int shift = 12; shift >= 0; shift -= 4)
    out->push_back(kHex[(value >> shift) & 0xF]);
}
}  // namespace

void append_int(std::string* out, int64_t value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out->append(digits, result.ptr);
}

void append_real(std::string* out, double value) {
  long long hundredths = std::llround(value * 100);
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
    bool plain = b > 0x20 && b < 0x7F && b != '#' && b != '/' && b != '%' &&
                 b != '(' && b != ')' && b != '<' && b != '>' && b != '[' &&
                 b != ']' && b != '{' && b != '}';
    if (plain) {
      out->push_back(c);
    } else {
      out->push_back('#');
      out->push_back(kHex[b >> 4]);
      out->push_back(kHex[b & 0xF]);
    }
  }
}

void append_utf16_hex(std::string* out, char32_t code_point) {
  if (code_point >= 0x10000) {
    char32_t v = code_point - 0x10000;
    append_hex4(out, 0xD800 + (v >> 10));
    append_hex4(out, 0xDC00 + (v & 0x3FF));
  } else {
    append_hex4(out, code_point);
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
