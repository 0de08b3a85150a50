#include <windows.h>

#include <optional>
#include <string>

#include "host/host.h"
#include "host/win32_text.h"

namespace vellix {

bool ProcessDefaults::font_file(std::optional<std::string>* file,
                                std::string*) const {
  file->reset();
  // The system's own Windows folder, which holds the shared Fonts folder
  // even where each user has a private Windows folder of their own.
  wchar_t dir[MAX_PATH];
  const UINT n = GetSystemWindowsDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return true;
  std::wstring fonts(dir, n);
  if (fonts.back() != L'\\') fonts += L'\\';
  fonts += L"Fonts\\";
  for (const wchar_t* name : {L"consola.ttf", L"cour.ttf"}) {
    const std::wstring path = fonts + name;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      *file = utf8_from_wide(path);
      return true;
    }
  }
  return true;
}

}  // namespace vellix
