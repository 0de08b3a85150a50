// Replaces every unquoted word holding `*` or `?` by the names a directory
// search reports for it, sorted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/arg_word.h"
#include "cmdline/argument_list.h"
#include "cmdline/path_rules.h"
#include "host/directory_search.h"

namespace vellix {

/// Where the first `*` or `?` of `word` lies, or npos when it holds none.
size_t first_wildcard(std::string_view word);

/// True when `word` holds a `*` or a `?`.
inline bool has_wildcard(std::string_view word) {
  return first_wildcard(word) != std::string_view::npos;
}

/// Appends `text`, a word as the user gave it, at the tail of `list`.
void append_argument(ArgumentList& list, std::string text);

/// Sorts the entries from `first_entry` to the tail by their text, bytes
/// taken as unsigned values, a text sorting before any longer text it
/// begins; each entry keeps its mark.
void sort_matches(ArgumentList& list, size_t first_entry);

/// Appends `word`: unchanged when it is quoted or holds no wildcard;
/// otherwise the names the search reports for it, sorted and marked as
/// found, or the word itself when nothing matches or no search can be made.
void expand_word(ArgumentList& list, const ArgWord& word,
                 const PathRules& rules, DirectorySearch& search);

/// Gives the argument list for `words`, word 0 first, every word expanded.
/// Throws std::bad_alloc when memory runs out.
ArgumentList expand_wildcards(const std::vector<ArgWord>& words,
                              const PathRules& rules, DirectorySearch& search);

}  // namespace vellix
