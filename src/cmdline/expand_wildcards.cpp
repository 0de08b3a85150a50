#include "cmdline/expand_wildcards.h"

#include <algorithm>

namespace vellix {

namespace {

bool is_separator(char c, const PathRules& rules) {
  return c == '/' || (rules.backslash_separates && c == '\\') ||
         (rules.drive_colon && c == ':');
}

}  // namespace

void append_argument(ArgumentList& list, std::string text) {
  list.push_back(std::move(text));
}

void sort_matches(ArgumentList& list, size_t first_entry) {
  // std::string compares through char_traits<char>, which orders bytes as
  // unsigned values, and a leading part sorts first.
  std::sort(list.begin() + static_cast<std::ptrdiff_t>(first_entry),
            list.end());
}

void expand_pattern(ArgumentList& list, const std::string& word,
                    size_t first_wildcard, const PathRules& rules,
                    DirectorySearch& search) {
  size_t prefix_length = 0;
  for (size_t i = first_wildcard + 1; i-- > 0;) {
    if (!is_separator(word[i], rules)) continue;
    if (word[i] == ':' && i != 1) {
      append_argument(list, word);
      return;
    }
    prefix_length = i + 1;
    break;
  }

  std::optional<std::string> name = search.next_directory_entry(word);
  const size_t first_match = list.size();
  for (; name; name = search.next_directory_entry(std::nullopt)) {
    if (*name == "." || *name == "..") continue;
    std::string match;
    match.reserve(prefix_length + name->size());
    match.append(word, 0, prefix_length).append(*name);
    append_argument(list, std::move(match));
  }
  if (list.size() == first_match) {
    append_argument(list, word);
    return;
  }
  sort_matches(list, first_match);
}

void expand_word(ArgumentList& list, const ArgWord& word,
                 const PathRules& rules, DirectorySearch& search) {
  size_t wildcard =
      word.quoted ? std::string::npos : word.text.find_first_of("*?");
  if (wildcard == std::string::npos) {
    append_argument(list, word.text);
  } else {
    expand_pattern(list, word.text, wildcard, rules, search);
  }
}

ArgumentList expand_wildcards(const std::vector<ArgWord>& words,
                              const PathRules& rules, DirectorySearch& search) {
  ArgumentList list;
  for (const ArgWord& word : words) expand_word(list, word, rules, search);
  return list;
}

}  // namespace vellix
