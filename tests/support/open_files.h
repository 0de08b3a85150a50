// What a process holds open, read from /proc/PID/fd (Linux).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vellix::testing {

/// Where the open descriptors of the process `pid` lead, as /proc/PID/fd
/// shows them ("/tmp/#123 (deleted)", "pipe:[45]"); without a pid, this
/// process's own. Empty once the process has gone.
inline std::vector<std::string> open_file_targets(long pid = 0) {
  const std::string dir =
      pid == 0 ? "/proc/self/fd" : "/proc/" + std::to_string(pid) + "/fd";
  std::vector<std::string> targets;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code link_ec;
    std::string target =
        std::filesystem::read_symlink(entry.path(), link_ec).string();
    if (!link_ec) targets.push_back(std::move(target));
  }
  return targets;
}

}  // namespace vellix::testing
