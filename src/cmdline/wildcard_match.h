// Matching a name against a pattern of `*` and `?`.
#pragma once

#include <string_view>

namespace vellix {

/// True when `name` matches `pattern`: `*` stands for any run of bytes,
/// none included, `?` for exactly one byte, and every other byte only for
/// itself, case counting. Takes at most length(name) x length(pattern)
/// steps.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace vellix
