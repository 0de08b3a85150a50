#include "cmdline/expand_wildcards.h"

#include <algorithm>
#include <optional>

namespace vellix {

namespace {

bool is_separator(char c, const PathRules& rules) {
  return c == '/' || (rules.backslash_separates && c == '\\') ||
         (rules.drive_colon && c == ':');
}

// The length of the system's prefix that opens `word` (`\\?\`, `\\.\`),
// 0 when there is none: the name proper, its drive and its wildcards begin
// after it.
size_t device_prefix_length(std::string_view word, const PathRules& rules) {
  auto slash = [&](char c) {
    return c == '/' || (rules.backslash_separates && c == '\\');
  };
  const bool prefix = rules.device_prefix && word.size() >= 4 &&
                      slash(word[0]) && slash(word[1]) &&
                      (word[2] == '?' || word[2] == '.') && slash(word[3]);
  return prefix ? 4 : 0;
}

// How much of `word` every match keeps in front of the name found, or
// nothing when no search is to be made. The first `device_prefix`
// characters are the system's prefix, kept whole.
std::optional<size_t> prefix_length(const std::string& word,
                                    size_t first_wildcard, size_t device_prefix,
                                    const PathRules& rules) {
  // The search reads the folder through the last separator, wildcards and
  // all; keeping exactly that folder names the file the search found.
  size_t from =
      rules.prefix_through_last_separator ? word.size() - 1 : first_wildcard;
  for (size_t i = from + 1; i-- > device_prefix;) {
    if (!is_separator(word[i], rules)) continue;
    if (word[i] == ':' && i != device_prefix + 1) return std::nullopt;
    return i + 1;
  }
  return device_prefix;
}

void append_match(ArgumentList& list, std::string text) {
  list.push_back({std::move(text), true});
}

// Appends the matches of the pattern `word`, whose first wildcard is at
// `first_wildcard`, sorted; or the word itself when nothing matches or no
// search can be made.
void expand_pattern(ArgumentList& list, const std::string& word,
                    size_t first_wildcard, size_t device_prefix,
                    const PathRules& rules, DirectorySearch& search) {
  std::optional<size_t> prefix =
      prefix_length(word, first_wildcard, device_prefix, rules);
  if (!prefix) {
    append_argument(list, word);
    return;
  }

  std::optional<std::string> name = search.next_directory_entry(word);
  const size_t first_match = list.size();
  for (; name; name = search.next_directory_entry(std::nullopt)) {
    if (*name == "." || *name == "..") continue;
    std::string match;
    match.reserve(*prefix + name->size());
    match.append(word, 0, *prefix).append(*name);
    append_match(list, std::move(match));
  }
  if (list.size() == first_match) {
    append_argument(list, word);
    return;
  }
  sort_matches(list, first_match);
}

}  // namespace

size_t first_wildcard(std::string_view word) {
  // A plain loop: find_first_of searches its set once for every byte.
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '*' || word[i] == '?') return i;
  }
  return std::string_view::npos;
}

void append_argument(ArgumentList& list, std::string text) {
  list.push_back({std::move(text), false});
}

void sort_matches(ArgumentList& list, size_t first_entry) {
  // std::string compares through char_traits<char>, which orders bytes as
  // unsigned values, and a leading part sorts first.
  std::sort(
      list.begin() + static_cast<std::ptrdiff_t>(first_entry), list.end(),
      [](const Argument& a, const Argument& b) { return a.text < b.text; });
}

void expand_word(ArgumentList& list, const ArgWord& word,
                 const PathRules& rules, DirectorySearch& search) {
  const size_t device_prefix = device_prefix_length(word.text, rules);
  size_t wildcard = std::string::npos;
  if (!word.quoted) {
    wildcard =
        first_wildcard(std::string_view(word.text).substr(device_prefix));
    if (wildcard != std::string::npos) wildcard += device_prefix;
  }
  if (wildcard == std::string::npos) {
    append_argument(list, word.text);
  } else {
    expand_pattern(list, word.text, wildcard, device_prefix, rules, search);
  }
}

ArgumentList expand_wildcards(const std::vector<ArgWord>& words,
                              const PathRules& rules, DirectorySearch& search) {
  ArgumentList list;
  for (const ArgWord& word : words) expand_word(list, word, rules, search);
  return list;
}

}  // namespace vellix
