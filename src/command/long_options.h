// The long options: "--help" and "--version", which answer on standard
// output and end the run before anything is listed, and those that ask for
// the listing as a PDF.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cmdline/argument_list.h"
#include "listing/text_stream.h"

namespace vellix {

/// A long option the command answers.
enum class LongOption { kHelp, kVersion };

/// The first of "--help" and "--version" among args[1] onward, matched as
/// whole words the user typed: an entry marked `found` (a name found for a
/// pattern) is never one. Nothing when neither is there.
std::optional<LongOption> find_long_option(const ArgumentList& args);

/// The PDF options among the words the user typed (never a name found for
/// a pattern): "--pdf", "--font=FILE", "--paper=NAME"; every --font counts
/// (the first is the main font, the others its fallbacks in order), the
/// last --paper.
struct PdfOptions {
  bool pdf = false;
  std::vector<std::string> fonts;
  std::optional<std::string> paper;
};

/// Finds the PDF options in args[1] onward, as find_long_option does.
PdfOptions find_pdf_options(const ArgumentList& args);

/// Writes the answer to `option` (the usage text, or the version) to `out`.
void answer_long_option(LongOption option, TextStream& out);

}  // namespace vellix
