// Replaces every unquoted word holding `*` or `?` by the names a directory
// search reports for it, sorted.
#pragma once

#include <string>
#include <vector>

#include "cmdline/arg_word.h"
#include "cmdline/path_rules.h"
#include "host/host.h"

namespace vellix {

/// The argument list being built, in order, with where each entry came from.
struct ArgumentList {
  std::vector<std::string> argv;  ///< the entries, word 0 first
  /// Per entry of argv: set for a name a directory search reported for a
  /// pattern, clear for a word as the user gave it.
  std::vector<bool> from_expansion;
};

/// Appends `text`, a word as the user gave it, at the tail of `list`.
void append_argument(ArgumentList& list, std::string text);

/// Appends `text`, a name found for a pattern, at the tail of `list`.
void append_match(ArgumentList& list, std::string text);

/// Sorts the entries from `first_entry` to the tail, all of them matches, by
/// unsigned byte values, a string sorting before any longer string it begins.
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
