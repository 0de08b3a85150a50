// What a PDF listing needs before it starts, settled before any file is
// read so that a run that cannot make its PDF stops at once and writes
// nothing: standard output not a terminal, the font, the paper, the date.
#pragma once

#include <optional>
#include <string>

#include "command/run_options.h"
#include "font/truetype_font.h"
#include "host/host.h"
#include "pdf/pdf_listing_writer.h"

namespace vellix {

/// The fonts and the settings of a PDF listing.
struct PdfSetup {
  PdfFonts fonts;
  PdfSettings settings;
  std::string font_path;
  std::string font_source;  // "--font=", or the system's font
};

/// The setup for `options` on `host`, the paper chosen here once for the
/// whole run; nothing with `*err` set to the message when standard output
/// is a terminal, a font cannot be found or used, the paper is unknown or
/// SOURCE_DATE_EPOCH is not a date. The system's fallback fonts are looked
/// for through `host` later, only when a character needs one, so `host`
/// must outlive the setup.
std::optional<PdfSetup> prepare_pdf(const RunOptions& options, Host& host,
                                    std::string* err);

}  // namespace vellix
