// The usage text, written to standard error when there is nothing to do
// and to standard output, ahead of the options, for "--help".
#pragma once

#include <functional>
#include <string_view>

namespace vellix {

/// Hands `put` the usage text piece by piece, each with its line ends.
void write_usage(const std::function<void(std::string_view)>& put);

}  // namespace vellix
