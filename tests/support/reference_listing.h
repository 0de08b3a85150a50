// The reading rules and the text form written out plainly, for tests that
// build expected output without the program's own code.
#pragma once

#include <cstdio>
#include <optional>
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

/// One file of a listing: its name as it stood in the arguments, its bytes,
/// and the page length in force when it was counted.
struct ReferenceFile {
  std::string name;
  std::string bytes;
  long long counted_at = 55;
};

/// `format` applied to one string and one number, as printf would.
inline std::string reference_format(const char* format, const std::string& text,
                                    long long number) {
  int size = std::snprintf(nullptr, 0, format, text.c_str(), number);
  std::string out(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, text.c_str(), number);
  out.pop_back();
  return out;
}

/// The printer set-up string made from the value of PRT: a leading double
/// quote dropped, and then a trailing one; every "~" made an escape.
inline std::string reference_setup(const std::string& prt) {
  std::string text = prt;
  if (!text.empty() && text[0] == '"') {
    text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
  }
  for (char& c : text) {
    if (c == '~') c = 27;
  }
  return text;
}

/// The header of page `page` of the file `name`, in text form.
inline std::string reference_page_header(const std::string& name,
                                         long long page) {
  return crlf(reference_format("\f%50s  Page - %3lld\n\n", name, page));
}

/// The prints of the pages of one file whose bytes are `bytes`: a header
/// before the first unit and after every `lines_per_page` units, numbered
/// from `first_page`, and each unit, in text form.
inline std::vector<std::string> reference_page_prints(const std::string& name,
                                                      std::string_view bytes,
                                                      long long lines_per_page,
                                                      long long first_page) {
  std::vector<std::string> prints;
  long long on_page = lines_per_page;
  long long page = first_page;
  for (const std::string& unit : reference_units(reference_text(bytes))) {
    if (on_page == lines_per_page) {
      prints.push_back(reference_page_header(name, page++));
      on_page = 0;
    }
    prints.push_back(crlf(unit));
    ++on_page;
  }
  return prints;
}

/// Every print of a run that lists `files` (those that could be opened, in
/// table order) and ends with `lines_per_page` in force, with PRT set to
/// `prt` or unset; each as it goes out, in text form. Empty prints are
/// left out. A unit goes out whole, NUL bytes included.
inline std::vector<std::string> reference_prints(
    const std::vector<ReferenceFile>& files, long long lines_per_page,
    const std::optional<std::string>& prt = std::nullopt) {
  std::vector<std::string> prints;
  if (prt && !reference_setup(*prt).empty()) {
    prints.push_back(crlf(reference_setup(*prt)));
  }
  prints.push_back(
      crlf(reference_format("\n\n%40s\n\n", "Table of Contents", 0)));

  // Each file's pages are counted at its own page length; page 1 is the
  // first page of the first file.
  std::vector<long long> first_pages;
  long long next_page = 1;
  for (const ReferenceFile& file : files) {
    first_pages.push_back(next_page);
    auto count = static_cast<long long>(
        reference_units(reference_text(file.bytes)).size());
    next_page += (count + file.counted_at - 1) / file.counted_at;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    prints.push_back(crlf(
        reference_format("%40s ..... %3lld\n", files[i].name, first_pages[i])));
  }

  // The pages are printed at the last page length, numbered on from the
  // file's first page.
  for (size_t i = 0; i < files.size(); ++i) {
    for (std::string& print : reference_page_prints(
             files[i].name, files[i].bytes, lines_per_page, first_pages[i])) {
      prints.push_back(std::move(print));
    }
  }
  prints.emplace_back("\f");
  return prints;
}

/// The whole of standard output of such a run.
inline std::string reference_listing(
    const std::vector<ReferenceFile>& files, long long lines_per_page,
    const std::optional<std::string>& prt = std::nullopt) {
  std::string out;
  for (const std::string& print :
       reference_prints(files, lines_per_page, prt)) {
    out += print;
  }
  return out;
}

/// The same, every file counted at the last page length.
inline std::string reference_listing_at(
    const std::vector<std::pair<std::string, std::string>>& named_bytes,
    long long lines_per_page,
    const std::optional<std::string>& prt = std::nullopt) {
  std::vector<ReferenceFile> files;
  for (const auto& [name, bytes] : named_bytes) {
    files.push_back({name, bytes, lines_per_page});
  }
  return reference_listing(files, lines_per_page, prt);
}

/// The pages of one file whose bytes are `bytes`, as the listing writes
/// them, in text form.
inline std::string reference_file_pages(const std::string& name,
                                        std::string_view bytes,
                                        long long lines_per_page,
                                        long long first_page) {
  std::string out;
  for (const std::string& print :
       reference_page_prints(name, bytes, lines_per_page, first_page)) {
    out += print;
  }
  return out;
}

/// `count` lines of text shaped like program source: indented statements
/// and comments from 17 to 254 bytes long, with the odd empty line, the
/// same for the same `seed`.
inline std::string source_like_lines(int count, unsigned seed = 1) {
  std::string text;
  unsigned state = seed * 2654435761u + 1;
  auto next = [&state](unsigned range) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  for (int i = 1; i <= count; ++i) {
    if (next(9) == 0) {
      text += "\n";
      continue;
    }
    std::string line(2 * next(5), ' ');
    line += "line_" + std::to_string(i) + " = compute(";
    const size_t target = 17 + next(238);  // 17 to 254 bytes
    while (line.size() + 2 < target) {
      line.push_back(static_cast<char>('a' + next(26)));
      if (next(6) == 0 && line.size() + 3 < target) line += ", ";
    }
    line.resize(target - 2, 'x');
    line += ");";
    text += line + "\n";
  }
  return text;
}

}  // namespace vellix::testing
