// How values are spelled in a PDF file: numbers, names, strings. Numbers
// are formatted from integers so that every build writes the same bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vellix {

/// Appends `value` in decimal.
void append_int(std::string* out, int64_t value);

/// `value` rounded to the nearest whole number, halves away from zero, as
/// the C library's llround is specified to (outside the range of long long,
/// and for NaN, the smallest long long, as llround gives on x86-64). Worked
/// out here, alike on every build (MinGW-w64's llround rounds the double
/// just below 0.5 up), and without the maths library, which the command
/// then need not load: that was 26,000 of the 234,000 instructions of a run
/// that finds no file.
long long round_to_whole(double value);

/// Appends the last `digits` hexadecimal digits of `value`, upper case.
void append_hex(std::string* out, uint64_t value, int digits);

/// Appends `value` rounded to two decimals, without trailing zeros.
void append_real(std::string* out, double value);

/// Appends `values` as append_real does, a blank between each two.
void append_reals(std::string* out, std::initializer_list<double> values);

/// Appends "N 0 R".
void append_ref(std::string* out, uint32_t number);

/// Appends `text` as a PDF name (with the "/"), escaping what a name may
/// not hold.
void append_name(std::string* out, std::string_view text);

/// Appends a PDF text string for `utf8`: UTF-16BE with its byte-order
/// mark, in hex; a byte that is not UTF-8 becomes U+FFFD.
void append_text_string(std::string* out, std::string_view utf8);

/// Appends the UTF-16BE code units of `code_point`, in hex.
void append_utf16_hex(std::string* out, char32_t code_point);

/// True for the bytes that a literal string holds only escaped: the
/// parentheses and the backslash, and CR and LF, which a reader may take
/// for another line end.
constexpr bool glyph_byte_escaped(unsigned char byte) {
  return byte == '(' || byte == ')' || byte == '\\' || byte == '\r' ||
         byte == '\n';
}

/// Appends one byte of a literal string, escaped where a literal string
/// may not hold it as it is.
inline void append_glyph_byte(std::string* out, unsigned char byte) {
  if (glyph_byte_escaped(byte)) {
    out->push_back('\\');
    byte = byte == '\r' ? 'r' : byte == '\n' ? 'n' : byte;
  }
  out->push_back(static_cast<char>(byte));
}

}  // namespace vellix
