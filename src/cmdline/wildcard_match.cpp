#include "cmdline/wildcard_match.h"

namespace vellix {

bool wildcard_match(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  // Where the latest `*` stands and how much of the name it has taken so
  // far. Only the latest star needs retrying: whatever an earlier star would
  // take differently, the latest one can take instead, so a failure there
  // is final and the search never branches.
  size_t star = std::string_view::npos;
  size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // A star that ends the pattern takes the rest of the name, whatever
      // it holds: `*` alone then costs no step for each byte.
      if (p + 1 == pattern.size()) return true;
      star = p++;
      star_name = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace vellix
