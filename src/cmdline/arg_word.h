// One word of the command line after splitting.
#pragma once

#include <string>

namespace vellix {

/// A word after quote and backslash processing.
struct ArgWord {
  std::string text;     ///< its characters; may be empty
  bool quoted = false;  ///< a double quote opened a quoted stretch in it

  friend bool operator==(const ArgWord&, const ArgWord&) = default;
};

}  // namespace vellix
