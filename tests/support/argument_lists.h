// Argument lists in tests: built from typed words, read back as texts, and
// printed readably when an expectation fails.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cmdline/argument_list.h"

namespace vellix {

/// Prints `arg` as its text, quoted, with "(found)" after a found name.
inline void PrintTo(const Argument& arg, std::ostream* os) {
  *os << '"' << arg.text << '"' << (arg.found ? " (found)" : "");
}

namespace testing {

/// The list of `words`, each as the user typed it.
inline ArgumentList typed_words(const std::vector<std::string>& words) {
  ArgumentList list;
  for (const std::string& word : words) list.push_back({word, false});
  return list;
}

/// The texts of `list` from entry `first` on.
inline std::vector<std::string> texts(const ArgumentList& list,
                                      size_t first = 0) {
  std::vector<std::string> out;
  for (size_t i = first; i < list.size(); ++i) out.push_back(list[i].text);
  return out;
}

}  // namespace testing
}  // namespace vellix
