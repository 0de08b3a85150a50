/*
 * Each finder walks the arguments separately, starting past the program name, and skips entries
 * marked found, so a file named --pdf that a pattern turned up switches nothing on.
 */
#include "command/long_options.h"

#include "command/usage_text.h"
#include "version.h"

namespace vellix {

std::optional<LongOption> find_long_option(const ArgumentList& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].found) continue;
    // The first match ends the walk, so "--version --help" answers with the version.
    if (args[i].text == "--help") return LongOption::kHelp;
    if (args[i].text == "--version") return LongOption::kVersion;
  }
  return std::nullopt;
}

PdfOptions find_pdf_options(const ArgumentList& args) {
  PdfOptions options;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].found) continue;
    const std::string& arg = args[i].text;
    if (arg == "--pdf") {
      options.pdf = true;
    } else if (arg.rfind("--font=", 0) == 0) {
      // Drops the 7 characters of "--font=": "--font=a.ttf" adds "a.ttf", and a bare "--font="
      // adds an empty name.
      options.fonts.push_back(arg.substr(7));
    } else if (arg.rfind("--paper=", 0) == 0) {
      options.paper = arg.substr(8);
    }
  }
  return options;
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
