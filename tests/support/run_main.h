// Runs the command's main routine on an in-memory host, as a test types it.
#pragma once

#include <string>
#include <vector>

#include "command/driver.h"
#include "support/argument_lists.h"
#include "support/memory_host.h"

namespace vellix::testing {

/// Runs the command on `h` with the words `args` typed after the program
/// name; gives the exit status.
inline int run_main(MemoryHost& h, std::vector<std::string> args) {
  args.insert(args.begin(), "vellix");
  return vellix_main(typed_words(args), h.host);
}

}  // namespace vellix::testing
