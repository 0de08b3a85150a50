#include "cmdline/received_arguments.h"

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
    expand_word(list, ArgWord{argv[i], false}, kPosixPathRules, search);
  }
  return list;
}

}  // namespace vellix
