// The argument list on a host whose shell has already split the words.
#pragma once

#include <string>

#include "cmdline/expand_wildcards.h"
#include "cmdline/path_rules.h"
#include "host/directory_search.h"

namespace vellix {

/// Builds the argument list from the words in `argv`: word 0 as it stands,
/// or `program_file` when there is no word 0 or it is empty; every later
/// word unquoted and expanded with the POSIX rules, except a word that
/// names an existing entry exactly, which is that name. Throws
/// std::bad_alloc when memory runs out.
ArgumentList expand_received_arguments(int argc, const char* const* argv,
                                       const std::string& program_file,
                                       DirectorySearch& search);

}  // namespace vellix
