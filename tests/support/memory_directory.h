// A directory search over names held in memory, for tests of the wildcard
// expansion.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/path_rules.h"
#include "cmdline/wildcard_match.h"
#include "host/directory_search.h"

namespace vellix::testing {

/// Which of its names the directory reports for a pattern.
enum class Report {
  kEveryName,     ///< all of them, whatever the pattern
  kMatchingNames  ///< those that match the pattern after its last `/` `\` `:`
};

/// One folder whose entries are `names`, reported in that order. It keeps
/// every pattern it was asked to search for and every name it was asked
/// about.
class MemoryDirectory : public DirectorySearch {
 public:
  explicit MemoryDirectory(std::vector<std::string> entries,
                           Report report = Report::kEveryName)
      : names(std::move(entries)), report_(report) {}

  std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) override {
    if (pattern) {
      patterns.emplace_back(*pattern);
      size_t separator = pattern->find_last_of("/\\:");
      last_part_ = separator == std::string_view::npos
                       ? *pattern
                       : pattern->substr(separator + 1);
      next_ = 0;
    }
    while (next_ < names.size()) {
      const std::string& name = names[next_++];
      if (report_ == Report::kEveryName || wildcard_match(last_part_, name)) {
        return name;
      }
    }
    return std::nullopt;
  }

  /// True when `name` is one of the entries.
  bool names_entry(std::string_view name) override {
    looked_up.emplace_back(name);
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  std::vector<std::string> names;      ///< the entries
  std::vector<std::string> patterns;   ///< every pattern searched for
  std::vector<std::string> looked_up;  ///< every name asked about

 private:
  Report report_;
  std::string last_part_;
  // Nothing is reported before the first pattern.
  size_t next_ = static_cast<size_t>(-1);
};

}  // namespace vellix::testing
