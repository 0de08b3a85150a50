// The directory search on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cmdline/host_rules.h"

namespace vellix {

/// Hands the whole pattern to FindFirstFileA and goes on with FindNextFileA,
/// so matching is the system's own (case-insensitive). Entries with the
/// hidden or system attribute are not reported; names are given exactly as
/// the system reports them.
class Win32DirectorySearch : public DirectorySearch {
 public:
  Win32DirectorySearch() = default;
  ~Win32DirectorySearch() override;
  Win32DirectorySearch(const Win32DirectorySearch&) = delete;
  Win32DirectorySearch& operator=(const Win32DirectorySearch&) = delete;

  std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) override;
  /// Asks GetFileAttributesA.
  bool names_entry(std::string_view name) override;

 private:
  void close_search();

  void* handle_ = nullptr;
};

}  // namespace vellix
