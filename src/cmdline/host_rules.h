// What the wildcard expansion needs from the host: how file names are put
// together and a directory search.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellix {

/// Which characters end a directory or drive part of a file name.
struct PathRules {
  bool backslash_separates;  ///< `\` separates, besides `/`
  bool drive_colon;          ///< `:` ends a drive name as the second character
};

/// DOS-style names: `\` and `/` separate, `:` follows a drive letter.
inline constexpr PathRules kDosPathRules{true, true};
/// POSIX names: only `/` separates; `\` and `:` are ordinary characters.
inline constexpr PathRules kPosixPathRules{false, false};

/// A directory search that reports one name at a time.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;
  /// With a pattern, starts a new search and gives its first name; without
  /// one, gives the next name of the running search. Gives nothing when the
  /// search fails or has no more names.
  virtual std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) = 0;
};

}  // namespace vellix
