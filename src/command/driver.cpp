#include "command/driver.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "command/name_lists.h"
#include "command/pdf_setup.h"
#include "command/run_options.h"
#include "command/usage_text.h"
#include "listing/diagnostics.h"
#include "listing/file_table.h"
#include "listing/input_policy.h"
#include "listing/listing_output.h"
#include "listing/listing_pass.h"
#include "listing/paging.h"
#include "listing/text_stream.h"
#include "pdf/pdf_listing_writer.h"
#include "text/visible_text.h"
#include "version.h"

namespace vellix {

namespace {

// Reports a failed write to standard output and gives the exit status.
int output_failed(Diagnostics& diag, std::string_view reason) {
  diag.program_error("error writing standard output: " + std::string(reason));
  return 1;
}

// Writes the answer to "--help" or "--version" and gives the exit status.
int answer(LongOption option, TextStream& out, Diagnostics& diag) {
  auto print = [&out](std::string_view text) { out.print(text); };
  if (option == LongOption::kHelp) {
    write_usage(print);
    print("\n");
    write_option_help(print);
  } else {
    print("Vellix " VELLIX_VERSION "\n");
  }
  if (out.flush()) return 0;
  return output_failed(diag, out.error());
}

// The counting walk: every name counted at the page length in force where
// it stood.
void count_inputs(Listing& listing, const RunOptions& options, FileSystem& fs,
                  Diagnostics& diag) {
  // A row for every name at most: made once, the table is never moved as it
  // grows over thousands of files.
  listing.file_table.reserve(options.inputs.size());
  for (const InputStep& step : options.inputs) {
    switch (step.kind) {
      case InputStep::Kind::kName:
        count_file_pages(listing, step.text(), fs, diag, step.form);
        break;
      case InputStep::Kind::kPageLength:
        listing.lines_per_page = step.lines_per_page;
        break;
      case InputStep::Kind::kList:
        break;  // read_name_lists has put the list's names in its place
      case InputStep::Kind::kRefused:
        // The word is the user's own: its control bytes are shown.
        diag.program_error("page length out of range (1 to 32767): " +
                           visible_text(step.text()));
        break;
    }
  }
}

// The listing pass with `writer`, made for its type, and the exit status.
template <class Writer>
int print_with(Writer& writer, Listing& listing, FileSystem& fs,
               Diagnostics& diag) {
  print_listing(writer, listing, fs, diag);
  std::string err;
  if (!writer.finish(&err)) return output_failed(diag, err);
  // The listing is as whole as it could be made, but a part of an input is
  // missing from it: the run has not done what was asked.
  return listing.input_cut_short ? 1 : 0;
}

}  // namespace

int vellix_main(const ArgumentList& args, Host& host) {
  Diagnostics diag(host.err);
  TextStream out(host.out, TextStream::mode_for(host.out));
  RunOptions options = read_run_options(args);
  if (options.answer) return answer(*options.answer, out, diag);
  if (args.size() <= 1) {
    write_usage([&diag](std::string_view text) { diag.write(text); });
    return 1;
  }
  if (std::string refusal = option_refusal(options); !refusal.empty()) {
    diag.program_error(refusal);
    return 1;
  }
  for (const NearMiss& miss : options.near_misses) {
    diag.program_error("unknown option " + visible_text(miss.word) +
                       " ignored (did you mean " + miss.option + "?)");
  }

  // The lists are read before anything is written: one that cannot be read
  // stops the run, as a font that cannot be read does.
  NameLists lists;
  if (!options.lists.empty()) {
    std::string err;
    if (!read_name_lists(options, host.fs, host.text, diag, &lists, &err)) {
      diag.program_error(err);
      return 1;
    }
  }

  // The PDF's font, paper and date are settled before any file is read.
  std::optional<PdfSetup> pdf;
  if (options.pdf) {
    std::string err;
    pdf = prepare_pdf(options, host, &err);
    if (!pdf) {
      diag.program_error(err);
      return 1;
    }
    if (options.verbose) {
      diag.program_error("PDF font: " + pdf->font_path + " (" +
                         pdf->font_source + ")");
    }
  }

  Listing listing;
  listing.started = host.system.now_seconds();
  ListingInputs inputs(host.fs, host.out.facts(), host.err.facts(),
                       std::move(lists.read_up));
  count_inputs(listing, options, inputs, diag);
  if (listing.file_table.empty()) {
    diag.write("No files found!!\n");
    return 1;
  }
  assign_first_pages(listing);

  if (pdf) {
    PdfListingWriter writer(host.out, std::move(pdf->fonts), pdf->settings,
                            diag);
    return print_with(writer, listing, inputs, diag);
  }
  ByteListingWriter writer(out, printer_setup_from(host.env), host.text);
  return print_with(writer, listing, inputs, diag);
}

}  // namespace vellix
