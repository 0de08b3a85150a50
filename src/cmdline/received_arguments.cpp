#include "cmdline/received_arguments.h"

#include <string_view>

namespace vellix {

ArgumentList expand_received_arguments(int argc, const char* const* argv,
                                       const std::string& program_file,
                                       DirectorySearch& search) {
  ArgumentList list;
  // Word 0 is the program's path, not a pattern.
  if (argc < 1 || argv[0][0] == '\0') {
    append_argument(list, program_file);
  } else {
    append_argument(list, argv[0]);
  }
  for (int i = 1; i < argc; ++i) {
    // Here a name may hold `*` and `?`, and the shell has often expanded the
    // pattern already: a word that names an entry is that name, or `x*`
    // beside `xyz` would list `xyz` twice. Only a word with a wildcard is
    // looked up, so plain names cost nothing more.
    std::string_view word = argv[i];
    if (word.find_first_of("*?") != std::string_view::npos &&
        search.names_entry(word)) {
      append_argument(list, argv[i]);
    } else {
      expand_word(list, ArgWord{argv[i], false}, kPosixPathRules, search);
    }
  }
  return list;
}

}  // namespace vellix
