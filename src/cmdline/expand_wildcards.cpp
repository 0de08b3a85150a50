#include "cmdline/expand_wildcards.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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
    // A pattern with no folder before it matches names as they are.
    if (*prefix == 0) {
      append_match(list, std::move(*name));
      continue;
    }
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

namespace {

// A text's first eight bytes as one number, the first byte highest and
// zeros past the end: two texts' heads order as the texts do wherever
// they differ, and only equal heads need the texts compared.
uint64_t head_of(const std::string& text) {
  uint64_t head = 0;
  const size_t n = text.size() < 8 ? text.size() : 8;
  for (size_t i = 0; i < n; ++i)
    head |= uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * i);
  return head;
}

}  // namespace

void sort_matches(ArgumentList& list, size_t first_entry) {
  const size_t count = list.size() - first_entry;
  if (count < 2) return;
  // The entries are sorted by key, not moved while they are: sorting
  // 200,000 names in place moved each string many times and compared most
  // pairs through memcmp, a third of the run's instructions; a key orders
  // most pairs by one comparison of numbers. std::string compares through
  // char_traits<char>, which orders bytes as unsigned values, and a
  // leading part sorts first, as the heads do.
  struct Key {
    uint64_t head;
    size_t from;  // the entry's place, counted from first_entry
  };
  Argument* const entries = list.data() + first_entry;
  std::vector<Key> keys(count);
  for (size_t i = 0; i < count; ++i) keys[i] = {head_of(entries[i].text), i};
  std::sort(keys.begin(), keys.end(), [entries](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    return entries[a.from].text < entries[b.from].text;
  });
  // Each entry moves once to its place, cycle by cycle: place i takes the
  // entry keys[i].from, whose place takes the next, until the cycle closes.
  constexpr size_t kPlaced = static_cast<size_t>(-1);
  for (size_t i = 0; i < count; ++i) {
    if (keys[i].from == kPlaced || keys[i].from == i) continue;
    Argument held = std::move(entries[i]);
    size_t to = i;
    while (keys[to].from != i) {
      const size_t from = keys[to].from;
      entries[to] = std::move(entries[from]);
      keys[to].from = kPlaced;
      to = from;
    }
    entries[to] = std::move(held);
    keys[to].from = kPlaced;
  }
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
