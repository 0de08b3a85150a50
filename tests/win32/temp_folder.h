// A temporary folder for tests on Windows, with files written byte for byte.
#pragma once

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace vellix::win32_testing {

/// A fresh folder under the temporary path, removed with everything in it
/// when the test ends.
class TempFolder {
 public:
  TempFolder() {
    char dir[MAX_PATH + 1];
    DWORD len = GetTempPathA(sizeof dir, dir);
    if (len == 0 || len > MAX_PATH) throw std::runtime_error("GetTempPathA");
    for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
      path_ = std::string(dir) + "vellix-" + std::to_string(n);
      if (CreateDirectoryA(path_.c_str(), nullptr)) break;
      if (GetLastError() != ERROR_ALREADY_EXISTS) {
        throw std::runtime_error("CreateDirectoryA");
      }
    }
  }
  ~TempFolder() { remove_tree(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  /// The folder's full path, without a trailing backslash.
  const std::string& path() const { return path_; }
  /// The full path of `name` inside the folder.
  std::string at(const std::string& name) const { return path_ + "\\" + name; }

  /// Writes `bytes` to the file `name` (relative to the folder), exactly.
  std::string write(const std::string& name, const std::string& bytes,
                    DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
    std::string full = at(name);
    HANDLE h = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileA");
    DWORD written = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()),
                        &written, nullptr);
    CloseHandle(h);
    if (!ok || written != bytes.size()) throw std::runtime_error("WriteFile");
    return full;
  }

  /// The bytes of the file `name` (relative to the folder).
  std::string read(const std::string& name) const {
    HANDLE h = CreateFileA(at(name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileA");
    std::string bytes;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) {
      bytes.append(buf, got);
    }
    CloseHandle(h);
    return bytes;
  }

  /// Makes the subfolder `name`.
  std::string make_folder(const std::string& name) const {
    std::string full = at(name);
    if (!CreateDirectoryA(full.c_str(), nullptr)) {
      throw std::runtime_error("CreateDirectoryA");
    }
    return full;
  }

 private:
  static void remove_tree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string full = dir + "\\" + name;
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          remove_tree(full);
        } else {
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(h, &found));
      FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
  }

  std::string path_;
};

}  // namespace vellix::win32_testing
