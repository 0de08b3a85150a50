// Where the running program's file is.
#pragma once

#include <string>

namespace vellix {

/// The full path of the running program's file, or an empty string when
/// the host does not tell.
std::string program_file_path();

}  // namespace vellix
