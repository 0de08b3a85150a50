/*
 * Looks for the long options among the arguments and prints the answer to the one found, the
 * earlier winning when both are given.
 */
#include "listing/long_options.h"

#include "listing/usage_text.h"

namespace vellix {

std::optional<LongOption> find_long_option(const ArgumentList& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    // Arguments already marked found are passed over, even when their text matches.
    if (args[i].found) continue;
    if (args[i].text == "--help") return LongOption::kHelp;
    if (args[i].text == "--version") return LongOption::kVersion;
  }
  return std::nullopt;
}

void answer_long_option(LongOption option, TextStream& out) {
  if (option == LongOption::kHelp) {
    // The table of usage pieces ends with a null pointer, which stops the loop.
    for (const char* const* piece = usage_lines; *piece != nullptr; ++piece) {
      out.print(*piece);
    }
  } else {
    out.print("Vellix 1.0\n");
  }
}

}  // namespace vellix
