// Property checks for the fuzz targets, and the reading rules written out
// plainly so that the targets can compare the real reader against them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/reference_listing.h"

namespace vellix::fuzz {

/// Aborts with `what` on standard error unless `ok`; libFuzzer reports the
/// abort as a finding, the corpus replay as a failed test.
inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

using testing::crlf;
using testing::reference_text;
using testing::reference_units;

}  // namespace vellix::fuzz
