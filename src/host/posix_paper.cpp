// The default paper through libpaper, so that Vellix follows the same
// setting as the system's other printing tools.
#include <paper.h>

#include <cstdlib>

#include "host/host.h"

namespace vellix {

// libpaper looks at PAPERSIZE, then the file named by PAPERCONF, then
// /etc/papersize; it answers nothing when no such file can be read.
std::optional<std::string> ProcessDefaults::paper_name() const {
  if (paperinit() != 0) return std::nullopt;
  char* name = systempapername();
  std::optional<std::string> result;
  if (name != nullptr) result = std::string(name);
  std::free(name);
  paperdone();
  return result;
}

}  // namespace vellix
