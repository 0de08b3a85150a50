// What the wildcard expansion needs from the host: how file names are put
// together, a directory search and whether a name is taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellix {

/// Which characters end a directory or drive part of a file name, and where
/// the part that every match of a pattern keeps ends.
struct PathRules {
  bool backslash_separates;  ///< `\` separates, besides `/`
  bool drive_colon;          ///< `:` ends a drive name as the second character
  /// A match keeps the pattern's text through its last separator, the folder
  /// the search reads; otherwise through the separator met first going back
  /// from the first wildcard.
  bool prefix_through_last_separator;
};

/// DOS-style names: `\` and `/` separate, `:` follows a drive letter, and a
/// match keeps the text through the last separator before the first
/// wildcard.
inline constexpr PathRules kDosPathRules{true, true, false};
/// POSIX names: only `/` separates; `\` and `:` are ordinary characters; a
/// match keeps the folder the search read.
inline constexpr PathRules kPosixPathRules{false, false, true};

/// A directory search that reports one name at a time.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;
  /// With a pattern, starts a new search and gives its first name; without
  /// one, gives the next name of the running search. Gives nothing when the
  /// search fails or has no more names.
  virtual std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) = 0;
  /// True when `name`, taken literally, names an existing directory entry
  /// (a dangling symbolic link included).
  virtual bool names_entry(std::string_view name) = 0;
};

}  // namespace vellix
