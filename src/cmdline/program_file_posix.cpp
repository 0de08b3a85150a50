#include <unistd.h>

#include "cmdline/program_file.h"

namespace vellix {

std::string program_file_path() {
  std::string path(256, '\0');
  while (true) {
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::string();
    // A result that fills the buffer may have been cut short.
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace vellix
