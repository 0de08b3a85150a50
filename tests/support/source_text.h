// Text that looks like program source, for tests that need ordinary lines
// rather than short "line N" ones: most lines between 17 and 80 bytes, some
// empty, some up to 254, and now and then one of 255 or more, which the
// reading rules cut into several units.
#pragma once

#include <cstdint>
#include <string>

namespace vellix::testing {

/// How the lines of source_text end.
enum class LineEnds { kLf, kCrLf, kMixed };

/// `count` lines of source-like text, the same for the same `seed`. Its
/// bytes hold no CR, LF or Ctrl-Z but as line ends.
inline std::string source_text(uint32_t seed, int count,
                               LineEnds ends = LineEnds::kLf) {
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state](uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  };
  static const char kWords[][12] = {
      "int",    "total",  "+=",    "table[i]", "return", "for", "(",
      ")",      "{",      "}",     ";",        "count",  "if",  "static",
      "const",  "/*",     "*/",    "==",       "0",      "1",   "char*",
      "\"%s\"", "size_t", "while", "->",       "&&",     "x",   "42"};
  std::string text;
  for (int line = 0; line < count; ++line) {
    size_t length = 0;
    uint32_t pick = next(100);
    if (pick < 8) {
      length = 0;
    } else if (pick < 70) {
      length = 17 + next(64);
    } else if (pick < 94) {
      length = 81 + next(174);  // up to 254
    } else if (pick < 97) {
      length = 250 + next(12);  // around the cut: 250 to 261
    } else {
      length = 262 + next(600);
    }
    std::string body(next(9), ' ');
    while (body.size() < length) {
      body += kWords[next(sizeof kWords / sizeof kWords[0])];
      body += ' ';
    }
    body.resize(length);
    text += body;
    bool cr = ends == LineEnds::kCrLf || (ends == LineEnds::kMixed && next(2));
    text += cr ? "\r\n" : "\n";
  }
  return text;
}

}  // namespace vellix::testing
