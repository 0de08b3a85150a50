// The argument list the command runs over, built by the start-up.
#pragma once

#include <string>
#include <vector>

namespace vellix {

struct Argument {
  std::string text;  ///< UTF-8 on Windows; the bytes as given elsewhere
  /// Set for a name a directory search reported for a pattern; clear for a
  /// word as the user typed it. Options count only where they were typed.
  bool found = false;

  friend bool operator==(const Argument&, const Argument&) = default;
};

/// The entries in order, word 0 (the program name) first.
using ArgumentList = std::vector<Argument>;

}  // namespace vellix
