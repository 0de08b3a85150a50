// The cell table against glibc's wcwidth, which terminals follow, for
// every assigned code point: each difference has its reason here.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "text/cell_width.h"

namespace vellix {
namespace {

// Code points to the version of Unicode that assigned them
// (DerivedAge.txt).
std::map<char32_t, std::string> ages(const std::string& path) {
  std::map<char32_t, std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    const size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    std::string span = line.substr(0, semicolon);
    std::istringstream age_in(line.substr(semicolon + 1));
    std::string age;
    age_in >> age;
    const size_t dots = span.find("..");
    const auto first = static_cast<char32_t>(std::stoul(span, nullptr, 16));
    const auto last = dots == std::string::npos
                          ? first
                          : static_cast<char32_t>(
                                std::stoul(span.substr(dots + 2), nullptr, 16));
    for (char32_t c = first; c <= last; ++c) out[c] = age;
  }
  return out;
}

// Why the cells of `c` differ from glibc's `wcwidth` answer, or null when
// the difference has no reason and is a fault.
const char* reason(char32_t c, int cells, int glibc, const std::string& age) {
  if (glibc == -1 && age == "15.0")
    return "assigned in Unicode 15, which glibc 2.36 does not know";
  if (glibc == -1 && (c == 0x2028 || c == 0x2029) && cells == 1)
    return "a line or paragraph separator: a control to glibc, drawn here "
           "in one cell as any character";
  return nullptr;
}

TEST(CellWidthGlibcTest, EveryAssignedCharacterTakesTheCellsWcwidthGives) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const auto age = ages("/usr/share/unicode/DerivedAge.txt");
  ASSERT_FALSE(age.empty()) << "needs Debian's unicode-data";
  std::map<std::string, int> explained;
  for (const auto& [c, version] : age) {
    // Controls and surrogates are never given to the grid as characters.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000))
      continue;
    if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF)) continue;
    const int cells = cell_count(cell_kind(c));
    const int glibc = wcwidth(static_cast<wchar_t>(c));
    if (cells == glibc) continue;
    const char* why = reason(c, cells, glibc, version);
    if (why == nullptr) {
      ADD_FAILURE() << std::hex << "U+" << uint32_t{c} << ": " << cells
                    << " cells, wcwidth " << glibc;
    } else {
      ++explained[why];
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  // Each reason stands for what it says, and no more than it did.
  EXPECT_EQ(explained.size(), 2u);
  for (const auto& [why, count] : explained) EXPECT_LE(count, 4500) << why;
}

}  // namespace
}  // namespace vellix
