#include "listing/long_options.h"

#include "listing/usage_text.h"
#include "version.h"

namespace vellix {

std::optional<LongOption> find_long_option(
    const std::vector<std::string>& argv,
    const std::vector<bool>& from_expansion) {
  for (size_t i = 1; i < argv.size(); ++i) {
    if (i < from_expansion.size() && from_expansion[i]) continue;
    if (argv[i] == "--help") return LongOption::kHelp;
    if (argv[i] == "--version") return LongOption::kVersion;
  }
  return std::nullopt;
}

void answer_long_option(LongOption option, TextStream& out) {
  if (option == LongOption::kHelp) {
    for (const char* const* piece = usage_lines; *piece != nullptr; ++piece) {
      out.print(*piece);
    }
  } else {
    out.print("Vellix " VELLIX_VERSION "\n");
  }
}

}  // namespace vellix
