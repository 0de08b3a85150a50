// The argument list on a host that hands the program its command line as
// one text, program name included (Windows).
#pragma once

#include <string>
#include <string_view>

#include "cmdline/expand_wildcards.h"
#include "cmdline/path_rules.h"
#include "host/directory_search.h"

namespace vellix {

/// A command line cut into the program name and the argument text.
struct InvocationParts {
  std::string_view name;  ///< the first token, as written
  std::string_view text;  ///< what follows it and the blanks and tabs after
};

/// Cuts off the first token the way the system delimits the program name:
/// a leading double quote runs to the next double quote (both kept; to the
/// end if there is none), otherwise the name runs to the first blank or tab.
/// Ends at the first NUL.
InvocationParts split_invocation_name(std::string_view command_line);

/// Builds the argument list from a whole command line: the program name as
/// word 0, then the words of the argument text, split and expanded with the
/// DOS-style rules. When the name is empty, word 0 is `program_file` and the
/// argument text is not read. Throws std::bad_alloc when memory runs out.
ArgumentList arguments_from_command_line(std::string_view command_line,
                                         const std::string& program_file,
                                         DirectorySearch& search);

}  // namespace vellix
