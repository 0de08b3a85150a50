// The usage text, the help and the version line as the program writes
// them, CR LF and all, written out here so that no test takes them from
// the program.
#pragma once

#include <string>

#include "version.h"

namespace vellix::testing {

/// The version the program reports, as the build defines it.
inline const std::string kVersion = VELLIX_VERSION;

/// The answer to --version.
inline const std::string kVersionLine = "Vellix " + kVersion + "\r\n";

/// The usage text's opening: five empty lines, the version, an empty line.
inline const std::string kUsageHead =
    "\r\n\r\n\r\n\r\n\r\nVellix " + kVersion + "\r\n\r\n";

/// The maker's notice that follows the opening.
inline const std::string kUsageNotice =
    "Copyright (c) 2026 the Vellix developers.\r\n"
    "                  Free to use, copy, change and share.\r\n"
    "                  Comes with no warranty of any kind.\r\n\r\n";

/// The rest of the usage text, from the usage line on.
inline const std::string kUsageTail =
    "Usage: Vellix [-n] fn1 fn2 fn3 ...\r\n\r\n"
    "   where: n = lines per page (default is 55)\r\n\r\n"
    "This program will print a list of files to stdout with:\r\n"
    "  - a Table of Contents\r\n"
    "  - page breaks\r\n"
    "  - page headers with file name and page numbers\r\n\r\n"
    "Example:\r\n\r\n"
    "VELLIX *.h *.c >lp1t:\r\n\r\n"
    "I use this for listing program source files.\r\n"
    " Also, try using the output of this program as input to\r\n"
    " a utility that prints 4-up pages on a LaserJet. The one I like\r\n"
    " to use is Quadly.\r\n";

/// The whole usage text.
inline const std::string kUsageText = kUsageHead + kUsageNotice + kUsageTail;

/// The answer to --help: the usage text, then every option and where the
/// manual is.
inline const std::string kHelpText =
    kUsageText +
    "\r\n"
    "Options:\r\n"
    "  -n                 n lines per page, from 1 to 32767 (default is 55)\r\n"
    "  --pdf              write the listing as a PDF, to a file or a pipe\r\n"
    "  --paper=NAME       lay the PDF out for letter or a4 paper\r\n"
    "  --font=FILE        draw the PDF in the font FILE (again: fallbacks)\r\n"
    "  --line-numbers     print each line's number beside it in the PDF\r\n"
    "  --files-from=FILE  list the names in FILE, one a line (-: standard "
    "input)\r\n"
    "  --null             with --files-from, names end in NUL, not line "
    "ends\r\n"
    "  --verbose          with --pdf, say which font the PDF is drawn in\r\n"
    "  --landscape        turn the PDF's sheets a quarter (wide side "
    "across)\r\n"
    "  --2up              print two pages side by side on each landscape "
    "sheet\r\n"
    "  --duplex           begin every file on the front of a sheet\r\n"
    "  --tab-width=N      put the PDF's tab stops every N columns (1-16, 8)\r\n"
    "  --help             write this help and exit\r\n"
    "  --version          write the version and exit\r\n"
    "\r\n"
    "The whole manual: man vellix\r\n";

}  // namespace vellix::testing
