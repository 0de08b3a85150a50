// The object layer of a PDF file: numbered objects written one after
// another, the cross-reference table that finds them, and the trailer.
// Objects come in two kinds, so that the table's memory stays small however
// many pages there are: a few fixed objects numbered 1 to `fixed`, written
// in any order (the document's catalogue, page tree, font, which are written
// last), and then a run of objects written in the order of their numbers,
// whose offsets are kept as four-byte steps.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/deflate.h"
#include "pdf/pdf_output.h"

namespace vellix {

/// Writes a PDF's objects and, at the end, its cross-reference table.
class PdfDocument {
 public:
  /// Writes the file header. Numbers 1 to `fixed` are the fixed objects.
  PdfDocument(PdfOutput& out, uint32_t fixed, int compression_level);

  /// The number the next object in order gets.
  uint32_t next_number() const { return next_; }
  /// Starts object `number`: a fixed one, or next_number().
  void begin_object(uint32_t number);
  /// Ends the object begun last.
  void end_object() { out_.write("endobj\n"); }
  /// Writes object `number` whole: `dict` (the text between "<<" and ">>")
  /// followed by the stream `data`, compressed unless `compress` is false.
  void stream_object(uint32_t number, std::string_view dict,
                     std::string_view data, bool compress = true);
  /// Writes `text` into the object begun last.
  void write(std::string_view text) { out_.write(text); }

  /// Writes the cross-reference table and the trailer, naming `root` and
  /// `info`, and writes everything out. False with `*err` on a failed
  /// write.
  bool finish(uint32_t root, uint32_t info, std::string* err);

  /// True once a write or a compression has failed.
  bool failed() const { return out_.failed() || !error_.empty(); }
  /// The reason of the first failure.
  std::string error() const { return error_.empty() ? out_.error() : error_; }

 private:
  PdfOutput& out_;
  uint32_t fixed_;
  std::vector<uint64_t> fixed_offsets_;
  uint64_t first_ordered_ = 0;  // offset of object fixed + 1
  uint64_t last_ordered_ = 0;   // offset of object next_ - 1
  std::deque<uint32_t> steps_;  // offset of each ordered object less the last
  uint32_t next_;
  Deflater deflater_;
  std::string packed_;
  std::string dict_;
  std::string error_;
};

}  // namespace vellix
