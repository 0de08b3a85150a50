// The page length in force where each file is named, and the last one for
// printing: one table of cases, run on the in-memory host by the driver's
// unit test and on real files by the end-to-end test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/reference_listing.h"

namespace vellix::testing {

/// One run: its arguments, the files it lists with the page length each is
/// counted at, the page length they are printed at, and pieces its output
/// must hold and must lack.
struct PageLengthCase {
  std::vector<std::string> args;
  std::vector<ReferenceFile> files;
  long long printed_at = 55;
  std::vector<std::string> holds;
  std::vector<std::string> lacks;
};

/// The files the cases name, and the cases.
struct PageLengthWalk {
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<PageLengthCase> cases;
};

inline PageLengthWalk page_length_walk() {
  const std::string a80 = source_like_lines(80, 3);
  const std::string a100 = source_like_lines(100, 4);
  const std::string b = source_like_lines(3, 5);
  PageLengthWalk walk;
  walk.files = {{"a80", a80}, {"a100", a100}, {"b", b}};
  walk.cases = {
      // 2 pages at 40 and at 60: the numbers run on without a gap.
      {{"-40", "a80", "-60", "b"}, {{"a80", a80, 40}, {"b", b, 60}}, 60},
      // 3 pages at 40 but 2 at 60: b starts on page 4 by the contents and
      // in its header, a prints pages 1 and 2, and page 3 is never printed.
      {{"-40", "a100", "-60", "b"},
       {{"a100", a100, 40}, {"b", b, 60}},
       60,
       {std::string(39, ' ') + "b .....   4\r\n",
        std::string(49, ' ') + "b  Page -   4\r\n"},
       {"Page -   3"}},
      // 2 pages at 55 but 10 at 10: a's pages 3 to 10 share numbers with b.
      {{"a100", "-10", "b"}, {{"a100", a100, 55}, {"b", b, 10}}, 10},
      // An option after the last file still sets the listing's page length.
      {{"b", "-1"}, {{"b", b, 55}}, 1},
  };
  return walk;
}

}  // namespace vellix::testing
