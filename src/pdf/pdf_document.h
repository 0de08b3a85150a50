// The object layer of a PDF file: numbered objects written one after
// another, the cross-reference table that finds them, and the trailer.
// Objects come in two kinds, so that the table's memory stays small however
// many pages there are: a few fixed objects numbered 1 to `fixed`, written
// in any order (the document's catalogue, page tree, font, which are written
// last), and then a run of objects written in the order of their numbers,
// whose offsets are kept as four-byte steps.
//
// Compressing the streams is most of the work of a PDF listing, so streams
// are compressed on a few worker threads while the caller goes on
// (compression_pool.h); objects still go out strictly in the order they
// were given, and each stream is compressed on its own, so the bytes are
// the same however many threads there are.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/compression_pool.h"
#include "pdf/pdf_output.h"

namespace vellix {

/// Writes a PDF's objects and, at the end, its cross-reference table.
class PdfDocument {
 public:
  /// Writes the file header. Numbers 1 to `fixed` are the fixed objects.
  /// `workers` threads compress streams; with 0 the caller does.
  PdfDocument(PdfOutput& out, uint32_t fixed, int compression_level,
              unsigned workers = 0);
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  /// The number the next object in order gets.
  uint32_t next_number() const { return next_; }
  /// Writes object `number` (a fixed one, or the next in order) whole,
  /// `body` between "obj" and "endobj".
  void object(uint32_t number, std::string body);
  /// Writes object `number` whole: `dict` (the text between "<<" and ">>")
  /// followed by the stream `data`, compressed. Throws std::bad_alloc when
  /// no thread has the memory to compress it.
  void stream_object(uint32_t number, std::string dict, std::string data);
  /// Starts object `number` for writing piece by piece with write().
  void begin_object(uint32_t number);
  /// Writes `text` into the object begun last.
  void write(std::string_view text) { out_.write(text); }
  /// Ends the object begun last.
  void end_object() { out_.write("endobj\n"); }

  /// Writes the cross-reference table and the trailer, naming `root` and
  /// `info`, and writes everything out. False with `*err` on a failure.
  bool finish(uint32_t root, uint32_t info, std::string* err);

  /// True once a write or a compression has failed.
  bool failed() const { return out_.failed() || !error_.empty(); }
  /// The reason of the first failure.
  std::string error() const { return error_.empty() ? out_.error() : error_; }

 private:
  // An object waiting for its turn to go out, or for its compression.
  struct Pending {
    uint32_t number = 0;
    std::string dict;  // the whole body when not a stream
    bool stream = false;
    StreamJob job;  // the stream
  };
  void enqueue(Pending item);
  void write_head(uint32_t number);
  void write_pending(Pending& item);
  void write_ready(bool all);
  void record_offset(uint32_t number);

  PdfOutput& out_;
  uint32_t fixed_;
  std::vector<uint64_t> fixed_offsets_;
  uint64_t first_ordered_ = 0;  // offset of object fixed + 1
  uint64_t last_ordered_ = 0;   // offset of object next_ - 1
  std::deque<uint32_t> steps_;  // offset of each ordered object less the last
  uint32_t next_;               // next ordered number to be given
  uint32_t next_written_;       // next ordered number to go out
  std::string error_;

  // In the order they go out; the pool, which may still be compressing
  // some of their streams, ends first.
  std::deque<Pending> pending_;
  CompressionPool pool_;
};

}  // namespace vellix
