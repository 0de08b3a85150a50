// The directory search on POSIX systems.
#pragma once

#include <dirent.h>

#include <optional>
#include <string>
#include <string_view>

#include "cmdline/host_rules.h"

namespace vellix {

/// Reads the directory part of a pattern (through its last `/`, taken
/// literally; none means the current directory) and reports every entry
/// whose name matches the last part. A name beginning with "." matches only
/// a last part that begins with "." too.
class PosixDirectorySearch : public DirectorySearch {
 public:
  PosixDirectorySearch() = default;
  ~PosixDirectorySearch() override;
  PosixDirectorySearch(const PosixDirectorySearch&) = delete;
  PosixDirectorySearch& operator=(const PosixDirectorySearch&) = delete;

  std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) override;
  /// Asks lstat, so a symbolic link names an entry whatever it points to.
  bool names_entry(std::string_view name) override;

 private:
  void close_directory();

  DIR* dir_ = nullptr;
  std::string last_part_;
  bool show_hidden_ = false;
};

}  // namespace vellix
