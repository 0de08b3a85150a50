// The system's directory search, through which wildcard patterns expand.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vellix {

/// A directory search that reports one name at a time.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;
  /// With a pattern, starts a new search and gives its first name; without
  /// one, gives the next name of the running search. Gives nothing when the
  /// search fails or has no more names; throws std::bad_alloc when the
  /// system lacks the memory to start it, as the start-up's other steps do.
  virtual std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) = 0;
  /// True when `name`, taken literally, names an existing directory entry
  /// (a dangling symbolic link included).
  virtual bool names_entry(std::string_view name) = 0;
};

/// The rule a directory search matches names by: true when `name` matches
/// `pattern`. The logic above the host owns it and hands it in.
using NameMatcher = bool (*)(std::string_view pattern, std::string_view name);

/// The system's directory search, for wildcard expansion: it matches every
/// entry with `match`, except where the system matches names itself
/// (Windows), which leaves `match` unused.
std::unique_ptr<DirectorySearch> make_directory_search(NameMatcher match);

}  // namespace vellix
