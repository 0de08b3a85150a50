#include "listing/long_options.h"

#include "listing/driver.h"
#include "listing/text_stream.h"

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

int answer_long_option(LongOption option, Host& host, Diagnostics& diag) {
  TextStream out(host.out, TextStream::mode_for(host.out));
  if (option == LongOption::kHelp) {
    for (const char* const* piece = usage_lines; *piece != nullptr; ++piece) {
      out.print(*piece);
    }
  } else {
    out.print("Vellix 1.0\n");
  }
  return diag.finish_output(out);
}

}  // namespace vellix
