#include <windows.h>

#include "cmdline/program_file.h"

namespace vellix {

std::string program_file_path() {
  std::string path(MAX_PATH, '\0');
  while (true) {
    DWORD n = GetModuleFileNameA(nullptr, path.data(),
                                 static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    // A result that fills the buffer has been cut short.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace vellix
