#include "command/usage_text.h"

#include "version.h"

namespace vellix {

namespace {

const char* const usage_lines[] = {
    // The version from the build joins the banner's literal.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    "\n\n\n\n\nVellix " VELLIX_VERSION "\n\n",
    "Copyright (c) 2026 the Vellix developers.\n",
    "                  Free to use, copy, change and share.\n",
    "                  Comes with no warranty of any kind.\n\n",
    "Usage: Vellix [-n] fn1 fn2 fn3 ...\n\n",
    "   where: n = lines per page (default is 55)\n\n",
    // One piece of two lines, as the usage text has always had it.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    ("This program will print a list of files to stdout with:\n"
     "  - a Table of Contents\n"),
    "  - page breaks\n",
    "  - page headers with file name and page numbers\n\n",
    "Example:\n\n",
    "VELLIX *.h *.c >lp1t:\n\n",
    "I use this for listing program source files.\n",
    " Also, try using the output of this program as input to\n",
    " a utility that prints 4-up pages on a LaserJet. The one I like\n",
    " to use is Quadly.\n",
};

}  // namespace

void write_usage(const std::function<void(std::string_view)>& put) {
  for (const char* piece : usage_lines) put(piece);
}

}  // namespace vellix
