// The byte listing for a printer: the printer set-up string, the table of
// contents and every page behind a form feed and its header, in text form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "listing/listing_writer.h"
#include "listing/text_stream.h"

namespace vellix {

/// The printer set-up string made from the value of "PRT": one leading
/// double quote dropped, then one trailing one, and each "~" made ESC.
std::string printer_setup_text(std::string_view value);

/// The title that opens the contents, with its line ends: two empty lines,
/// "Table of Contents" right-aligned in 40 columns, an empty line.
std::string contents_title();

/// The contents line of a file starting on `first_page`.
std::string contents_line(std::string_view name, int64_t first_page);

/// The header that opens page `page` of the file `name`.
std::string page_header(std::string_view name, int64_t page);

/// Writes the listing as bytes to a text stream; finish() adds the closing
/// form feed and writes out what the stream holds.
class ByteListingWriter final : public ListingWriter {
 public:
  explicit ByteListingWriter(TextStream& out) : out_(out) {}
  void contents(std::string_view printer_setup,
                const Listing& listing) override;
  void begin_file(size_t, const FileEntry&) override {}
  void page_header(std::string_view name, int64_t page) override;
  void unit(std::string_view text) override { out_.print_unit(text); }
  UnitsTaken units(const TextSpan& span, int64_t max_units) override {
    return out_.print_units(span, max_units);
  }
  void end_file() override {}
  bool finish(std::string* err) override;
  bool failed() const override { return out_.failed(); }

 private:
  TextStream& out_;
};

}  // namespace vellix
