// Replaces every unquoted word holding `*` or `?` by the names a directory
// search reports for it, sorted.
#pragma once

#include <string>
#include <vector>

#include "cmdline/arg_word.h"
#include "cmdline/host_rules.h"

namespace vellix {

/// The argument list being built, in order.
using ArgumentList = std::vector<std::string>;

/// Appends one entry at the tail of `list`.
void append_argument(ArgumentList& list, std::string text);

/// Sorts the entries from `first_entry` to the tail by unsigned byte values,
/// a string sorting before any longer string it begins.
void sort_matches(ArgumentList& list, size_t first_entry);

/// Appends the matches of the pattern `word`, whose first wildcard is at
/// `first_wildcard`, sorted; or the word itself when nothing matches or no
/// search can be made.
void expand_pattern(ArgumentList& list, const std::string& word,
                    size_t first_wildcard, const PathRules& rules,
                    DirectorySearch& search);

/// Appends `word`: unchanged when it is quoted or holds no wildcard,
/// otherwise through expand_pattern.
void expand_word(ArgumentList& list, const ArgWord& word,
                 const PathRules& rules, DirectorySearch& search);

/// Gives the argument list for `words`, word 0 first, every word expanded.
/// Throws std::bad_alloc when memory runs out.
ArgumentList expand_wildcards(const std::vector<ArgWord>& words,
                              const PathRules& rules, DirectorySearch& search);

}  // namespace vellix
