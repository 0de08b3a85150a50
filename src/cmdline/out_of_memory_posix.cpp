#include <unistd.h>

#include "cmdline/out_of_memory.h"

namespace vellix {

void exit_for_lack_of_memory() {
  // Nothing here may allocate: memory has just run out.
  for (std::string_view piece : kOutOfMemoryWrites) {
    const char* data = piece.data();
    size_t left = piece.size();
    while (left > 0) {
      ssize_t n = ::write(2, data, left);
      if (n <= 0) break;
      data += n;
      left -= static_cast<size_t>(n);
    }
  }
  ::_exit(kOutOfMemoryStatus);
}

}  // namespace vellix
