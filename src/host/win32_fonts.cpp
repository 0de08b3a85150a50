#include <windows.h>

#include <optional>
#include <string>

#include "host/host.h"

namespace vellix {

std::optional<std::string> default_font_file() {
  // The system's own Windows folder, which holds the shared Fonts folder
  // even where each user has a private Windows folder of their own.
  char dir[MAX_PATH];
  const UINT n = GetSystemWindowsDirectoryA(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  std::string fonts(dir, n);
  if (fonts.back() != '\\') fonts += '\\';
  fonts += "Fonts\\";
  for (const char* name : {"consola.ttf", "cour.ttf"}) {
    const std::string path = fonts + name;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return path;
    }
  }
  return std::nullopt;
}

}  // namespace vellix
