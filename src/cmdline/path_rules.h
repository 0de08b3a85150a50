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
};

/// DOS-style names: `\` and `/` separate, `:` follows a drive letter, and a
/// match keeps the text through the last separator before the first
/// wildcard.
inline constexpr PathRules kDosPathRules{true, true, false};
/// POSIX names: only `/` separates; `\` and `:` are ordinary characters; a
/// match keeps the folder the search read.
inline constexpr PathRules kPosixPathRules{false, false, true};

}  // namespace vellix
