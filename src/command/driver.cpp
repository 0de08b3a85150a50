#include "command/driver.h"

#include <cstdint>
#include <string>

#include "listing/input_policy.h"
#include "listing/listing_output.h"
#include "listing/listing_pass.h"
#include "command/long_options.h"
#include "listing/paging.h"
#include "listing/text_stream.h"
#include "command/usage_text.h"
#include "pdf/pdf_listing_writer.h"
#include "command/pdf_setup.h"

namespace vellix {

namespace {

constexpr int64_t kMaxLinesPerPage = 32767;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Walks the arguments, counting every file that exists.
void count_arguments(Listing& listing, const ArgumentList& args, FileSystem& fs,
                     Diagnostics& diag) {
  // A row for every argument at most: made once, the table is never moved
  // as it grows over thousands of files.
  listing.file_table.reserve(args.empty() ? 0 : args.size() - 1);
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i].text;
    if (!arg.empty() && arg[0] == '-') {
      apply_page_option(listing, arg, diag);
    } else {
      count_file_pages(listing, arg, fs, diag);
    }
  }
}

// Writes out what `out` still holds and gives the exit status: 0, or 1
// after reporting the write error that stopped it.
int finish_output(TextStream& out, Diagnostics& diag) {
  if (out.flush()) return 0;
  diag.program_error("error writing standard output: " + out.error());
  return 1;
}

}  // namespace

void apply_page_option(Listing& listing, std::string_view arg,
                       Diagnostics& diag) {
  if (arg.size() < 2 || !is_digit(arg[1])) return;
  int64_t value = 0;
  for (size_t i = 1; i < arg.size() && is_digit(arg[i]); ++i) {
    value = value * 10 + (arg[i] - '0');
    // Past the limit the exact value no longer matters; stop before overflow.
    if (value > kMaxLinesPerPage) break;
  }
  if (value < 1 || value > kMaxLinesPerPage) {
    diag.program_error("page length out of range (1 to 32767): " +
                       std::string(arg));
    return;
  }
  listing.lines_per_page = value;
}

int vellix_main(const ArgumentList& args, Host& host) {
  Diagnostics diag(host.err);
  TextStream out(host.out, TextStream::mode_for(host.out));
  if (auto option = find_long_option(args)) {
    answer_long_option(*option, out);
    return finish_output(out, diag);
  }
  if (args.size() <= 1) {
    for (const char* const* piece = usage_lines; *piece != nullptr; ++piece) {
      diag.write(*piece);
    }
    return 1;
  }

  // The PDF's font, paper and date are settled before any file is read.
  const PdfOptions pdf_options = find_pdf_options(args);
  std::optional<PdfSetup> pdf;
  if (pdf_options.pdf) {
    std::string err;
    pdf = prepare_pdf(pdf_options, host, &err);
    if (!pdf) {
      diag.program_error(err);
      return 1;
    }
  }

  Listing listing;
  ListingInputs inputs(host.fs, host.out.facts(), host.err.facts());
  count_arguments(listing, args, inputs, diag);
  if (listing.file_table.empty()) {
    diag.write("No files found!!\n");
    return 1;
  }
  assign_first_pages(listing);

  std::optional<PdfListingWriter> pdf_writer;
  std::optional<ByteListingWriter> byte_writer;
  ListingWriter* writer = nullptr;
  if (pdf) {
    writer = &pdf_writer.emplace(host.out, std::move(pdf->fonts), pdf->settings,
                                 diag);
  } else {
    writer = &byte_writer.emplace(out);
  }
  print_listing(*writer, listing, inputs, host.env, diag);
  std::string err;
  if (!writer->finish(&err)) {
    diag.program_error("error writing standard output: " + err);
    return 1;
  }
  // The listing is as whole as it could be made, but a part of an input is
  // missing from it: the run has not done what was asked.
  return listing.input_cut_short ? 1 : 0;
}

}  // namespace vellix
