#include <windows.h>

#include "cmdline/out_of_memory.h"

namespace vellix {

void exit_for_lack_of_memory() {
  // Nothing here may allocate: memory has just run out.
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  for (std::string_view piece : kOutOfMemoryWrites) {
    const char* data = piece.data();
    DWORD left = static_cast<DWORD>(piece.size());
    while (left > 0) {
      DWORD written = 0;
      if (!WriteFile(err, data, left, &written, nullptr) || written == 0) {
        break;
      }
      data += written;
      left -= written;
    }
  }
  ExitProcess(kOutOfMemoryStatus);
}

}  // namespace vellix
