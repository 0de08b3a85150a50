/*
 * Cuts the program name off the command line, splits the remaining text into words, then sends the
 * whole list, word 0 included, through wildcard expansion.
 */
#include "cmdline/command_line_text.h"

#include <vector>

#include "cmdline/split_command_line.h"

namespace vellix {

InvocationParts split_invocation_name(std::string_view command_line) {
  command_line = up_to_nul(command_line);

  // A leading blank or tab leaves `end` at 0, so the name comes out empty and `program_file`
  // stands in for it.
  size_t end = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    size_t close = command_line.find('"', 1);
    // For `"a b" c` the closing quote is at 4, so `end` is 5 and `text` starts at 6.
    end = close == std::string_view::npos ? command_line.size() : close + 1;
  } else {
    while (end < command_line.size() && !is_blank(command_line[end])) ++end;
  }
  size_t text = end;
  while (text < command_line.size() && is_blank(command_line[text])) ++text;
  return {command_line.substr(0, end), command_line.substr(text)};
}

ArgumentList arguments_from_command_line(std::string_view command_line,
                                         const std::string& program_file,
                                         DirectorySearch& search) {
  InvocationParts parts = split_invocation_name(command_line);
  std::vector<ArgWord> words;
  if (parts.name.empty()) {
    words.push_back(ArgWord{program_file, false});
  } else {
    words = split_command_line(parts.name, parts.text);
  }
  return expand_wildcards(words, kDosPathRules, search);
}

}  // namespace vellix
