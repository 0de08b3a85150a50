// The reading rules and the text form written out plainly, for tests that
// build expected output without the program's own code.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vellix::testing {

/// The text of a file: everything before the first Ctrl-Z, each CR LF as LF.
inline std::string reference_text(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == 0x1A) break;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(c);
  }
  return text;
}

/// The text cut into units: after each LF, after 255 bytes, at the end.
inline std::vector<std::string> reference_units(std::string_view text) {
  std::vector<std::string> units;
  std::string unit;
  for (char c : text) {
    unit.push_back(c);
    if (c == '\n' || unit.size() == 255) {
      units.push_back(unit);
      unit.clear();
    }
  }
  if (!unit.empty()) units.push_back(unit);
  return units;
}

/// `text` with every LF written as CR LF.
inline std::string crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

/// The header of page `page` of the file `name`, as printf writes
/// "\f%50s  Page - %3d\n\n", in text form.
inline std::string reference_page_header(const std::string& name,
                                         long long page) {
  std::string header(name.size() + 80, '\0');
  int size = std::snprintf(header.data(), header.size(),
                           "\f%50s  Page - %3lld\n\n", name.c_str(), page);
  header.resize(static_cast<size_t>(size));
  return crlf(header);
}

/// The pages of one file whose bytes are `bytes`, as the listing writes
/// them: a header before the first unit and after every `lines_per_page`
/// units, numbered from `first_page`, then the units, in text form.
inline std::string reference_file_pages(const std::string& name,
                                        std::string_view bytes,
                                        long long lines_per_page,
                                        long long first_page) {
  std::string out;
  long long on_page = lines_per_page;
  long long page = first_page;
  for (const std::string& unit : reference_units(reference_text(bytes))) {
    if (on_page == lines_per_page) {
      out += reference_page_header(name, page++);
      on_page = 0;
    }
    out += crlf(unit);
    ++on_page;
  }
  return out;
}

}  // namespace vellix::testing
