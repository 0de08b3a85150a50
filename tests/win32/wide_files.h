// Files and folders named in any script, and behind paths of any length,
// made through the wide calls for tests: the C++ library's narrow names
// are in the ANSI code page on Windows, which lacks most characters.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace vellix::win32_testing {

/// The UTF-16 of a UTF-8 text.
inline std::wstring wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      text.data(), n);
  return text;
}

/// The long form of a full path, which reaches past MAX_PATH.
inline std::wstring long_form(const std::string& full_path) {
  return L"\\\\?\\" + wide(full_path);
}

/// Writes `bytes` to the file at the full path `path` (UTF-8), exactly.
inline void write_file(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileW(long_form(path).c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot make " + path);
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()),
                            &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(h);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

/// Makes the folder at the full path `path` (UTF-8).
inline void make_folder(const std::string& path) {
  if (!CreateDirectoryW(long_form(path).c_str(), nullptr)) {
    throw std::runtime_error("cannot make " + path);
  }
}

/// Makes folders below `base`, each of 50 characters, until the full path
/// of `file` in the last of them is at least `length` characters long;
/// gives that folder's full path.
inline std::string long_folder(const std::string& base, size_t length,
                               const std::string& file) {
  std::string folder = base;
  for (char c = 'a'; folder.size() + 1 + file.size() < length; ++c) {
    folder += "\\" + std::string(50, c);
    make_folder(folder);
  }
  return folder;
}

/// Removes the folder `path` and everything in it, however long the paths.
inline void remove_tree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree(child);
      } else {
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace vellix::win32_testing
