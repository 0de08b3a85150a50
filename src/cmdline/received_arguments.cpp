#include "cmdline/received_arguments.h"

#include <string_view>

namespace vellix {

ArgumentList expand_received_arguments(int argc, const char* const* argv,
                                       const std::string& program_file,
                                       DirectorySearch& search) {
  ArgumentList list;
  list.reserve(argc > 0 ? static_cast<size_t>(argc) : 1);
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
    // looked up, so plain names cost nothing more: they go into the list
    // as they are, as the expansion would put them, without a second copy
    // or a second search of their bytes.
    const std::string_view word = argv[i];
    if (!has_wildcard(word) || search.names_entry(word)) {
      append_argument(list, std::string(word));
    } else {
      expand_word(list, ArgWord{std::string(word), false}, kPosixPathRules,
                  search);
    }
  }
  return list;
}

}  // namespace vellix
