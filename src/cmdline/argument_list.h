// The argument list the command runs over, built by the start-up.
#pragma once

#include <string>
#include <vector>

namespace vellix {

/// One entry of the argument list.
struct Argument {
  std::string text;  ///< the entry's bytes
  /// Set for a name a directory search reported for a pattern; clear for a
  /// word as the user typed it. Options count only where they were typed.
  bool found = false;

  /// Equal when both text and mark are.
  friend bool operator==(const Argument&, const Argument&) = default;
};

/// The entries in order, word 0 (the program name) first.
using ArgumentList = std::vector<Argument>;

}  // namespace vellix
