// Cuts a command line handed over as one text into words.
#pragma once

#include <string_view>
#include <vector>

#include "cmdline/arg_word.h"

namespace vellix {

/// The characters that separate words, and the program name from them.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

/// `s` up to its first NUL, where a command line ends.
inline std::string_view up_to_nul(std::string_view s) {
  return s.substr(0, s.find('\0'));
}

/// Gives the words of a command line: word 0 is `name` as it stands (quoted
/// only when it begins with a double quote), then the words of `text`, split
/// at blanks and tabs with double quotes and backslashes processed. Both end
/// at their first NUL. Throws std::bad_alloc when memory runs out.
std::vector<ArgWord> split_command_line(std::string_view name,
                                        std::string_view text);

}  // namespace vellix
