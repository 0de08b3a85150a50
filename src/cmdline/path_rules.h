// How file names are put together, as the wildcard expansion sees them.
#pragma once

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
  /// A name may begin with the system's own `\\?\` or `\\.\`, whose `?`
  /// or `.` is part of the path, never a wildcard.
  bool device_prefix;
};

/// DOS-style names: `\` and `/` separate, `:` follows a drive letter, a
/// match keeps the text through the last separator before the first
/// wildcard, and `\\?\` or `\\.\` may open a name (Windows).
inline constexpr PathRules kDosPathRules{true, true, false, true};
/// POSIX names: only `/` separates; `\` and `:` are ordinary characters; a
/// match keeps the folder the search read.
inline constexpr PathRules kPosixPathRules{false, false, true, false};

}  // namespace vellix
