/*
 * Lists the entries matching a pattern one per call: a call with a pattern starts a new search,
 * and calls without one continue it through the handle kept in between.
 */
#include <windows.h>

#include "host/win32_host.h"
#include "host/win32_text.h"

namespace vellix {

namespace {

constexpr DWORD kUnreported = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

Win32DirectorySearch::~Win32DirectorySearch() { close_search(); }

void Win32DirectorySearch::close_search() {
  if (handle_ != nullptr) FindClose(handle_);
  // Null means no search is open, so closing twice is harmless.
  handle_ = nullptr;
}

std::optional<std::string> Win32DirectorySearch::next_directory_entry(
    std::optional<std::string_view> pattern) {
  WIN32_FIND_DATAW found;
  bool have = false;
  if (pattern) {
    close_search();
    HANDLE h = FindFirstFileW(system_path(*pattern).c_str(), &found);
    // Failure is INVALID_HANDLE_VALUE, not null, so it must not reach handle_, where null alone
    // means closed.
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    handle_ = h;
    have = true;
  }
  if (handle_ == nullptr) return std::nullopt;
  while (true) {
    if (!have && !FindNextFileW(handle_, &found)) {
      // No more entries, or an error: either way the search is over.
      close_search();
      return std::nullopt;
    }
    // The first entry is used up; without this a hidden one would be tested forever.
    have = false;
    if ((found.dwFileAttributes & kUnreported) == 0) {
      return utf8_from_wide(found.cFileName);
    }
  }
}

bool Win32DirectorySearch::names_entry(std::string_view name) {
  // Hidden and system entries count here, though the search skips them.
  return GetFileAttributesW(system_path(name).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

}  // namespace vellix
