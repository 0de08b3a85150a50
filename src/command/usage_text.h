// The usage text, written to standard error when there is nothing to do
// and to standard output for "--help".
#pragma once

namespace vellix {

/// The usage text, piece by piece, ended by a null entry.
extern const char* const usage_lines[];

}  // namespace vellix
