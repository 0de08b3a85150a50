#include <windows.h>

#include <optional>
#include <string>

#include "host/host.h"

namespace vellix {

bool default_font_file(std::optional<std::string>* file, std::string*) {
  file->reset();
  // The system's own Windows folder, which holds the shared Fonts folder
  // even where each user has a private Windows folder of their own.
  char dir[MAX_PATH];
  const UINT n = GetSystemWindowsDirectoryA(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return true;
  std::string fonts(dir, n);
  if (fonts.back() != '\\') fonts += '\\';
  fonts += "Fonts\\";
  for (const char* name : {"consola.ttf", "cour.ttf"}) {
    const std::string path = fonts + name;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      *file = path;
      return true;
    }
  }
  return true;
}

}  // namespace vellix
