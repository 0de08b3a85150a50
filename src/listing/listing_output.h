// The byte listing for a printer: the printer set-up string, the table of
// contents and every page behind a form feed and its header, in text form.
// The listing's text is made here from the facts the listing pass hands
// every writer; no other writer reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "host/process.h"
#include "listing/listing_writer.h"
#include "listing/text_stream.h"

namespace vellix {

/// The printer set-up string made from the value of "PRT": one leading
/// double quote dropped, then one trailing one, and each "~" made ESC.
std::string printer_setup_text(std::string_view value);

/// The set-up string of a run in `env`; empty when "PRT" is unset.
std::string printer_setup_from(const Environment& env);

/// "%40s ..... %3d\n" of the name and the first page.
std::string contents_line(std::string_view name, int64_t first_page);

/// "\f%50s  Page - %3d\n\n" of the name and the page number.
std::string page_header(std::string_view name, int64_t page);

/// Writes the listing as bytes to a text stream, the set-up string first
/// and each name as `names` spells it for the printer; finish() adds the
/// closing form feed and writes out what the stream holds.
class ByteListingWriter final : public ListingWriter {
 public:
  ByteListingWriter(TextStream& out, std::string printer_setup,
                    const SystemText& names = kUnchangedNames)
      : out_(out), printer_setup_(std::move(printer_setup)), names_(names) {}
  void contents(const ContentsFacts& contents) override;
  void begin_file(size_t) override {}
  void page_header(const PageFacts& page) override;
  void unit(std::string_view text) override { out_.print_unit(text); }
  UnitsTaken units(const TextSpan& span, int64_t max_units) override {
    return out_.print_units(span, max_units);
  }
  /// A diagnostic may follow a file, so its whole blocks go out first.
  void end_file() override { out_.write_blocks(); }
  bool finish(std::string* err) override;
  bool failed() const override { return out_.failed(); }

 private:
  TextStream& out_;
  std::string printer_setup_;
  const SystemText& names_;
  std::string name_scratch_;
};

}  // namespace vellix
