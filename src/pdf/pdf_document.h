// The object layer of a PDF file: numbered objects written one after
// another, the cross-reference table that finds them, and the trailer.
// Objects come in two kinds, so that the table's memory stays small however
// many pages there are: a few fixed objects numbered 1 to `fixed`, written
// in any order (the document's catalogue, page tree, font, which are written
// last), and then a run of objects written in the order of their numbers,
// whose offsets are kept as four-byte steps.
//
// Compressing the streams is most of the work of a PDF listing, so streams
// are compressed on a few worker threads while the caller goes on (and by
// the caller too, when it would otherwise wait for them); objects
// still go out strictly in the order they were given, and each stream is
// compressed on its own, so the bytes are the same however many threads
// there are.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pdf/deflate.h"
#include "pdf/pdf_output.h"

namespace vellix {

/// Writes a PDF's objects and, at the end, its cross-reference table.
class PdfDocument {
 public:
  /// Writes the file header. Numbers 1 to `fixed` are the fixed objects.
  /// `workers` threads compress streams; with 0 the caller does.
  PdfDocument(PdfOutput& out, uint32_t fixed, int compression_level,
              unsigned workers = 0);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  /// Worker threads worth starting for a process that may run on `cores`
  /// processor cores: none on one, where they would only take turns with
  /// the thread that feeds them.
  static unsigned workers_for_cores(unsigned cores);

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
    std::string data;  // the stream
    bool stream = false;
    bool compressed = false;  // `data` is: a worker could
    bool crc_known = false;   // `crc` is that of `data`, as a worker found
    uint32_t crc = 0;
    bool done = false;  // no worker has it, or one is done with it
  };
  void enqueue(Pending item);
  void write_head(uint32_t number);
  void write_pending(Pending& item);
  void write_ready(bool all);
  void work();
  void record_offset(uint32_t number);

  PdfOutput& out_;
  uint32_t fixed_;
  std::vector<uint64_t> fixed_offsets_;
  uint64_t first_ordered_ = 0;  // offset of object fixed + 1
  uint64_t last_ordered_ = 0;   // offset of object next_ - 1
  std::deque<uint32_t> steps_;  // offset of each ordered object less the last
  uint32_t next_;               // next ordered number to be given
  uint32_t next_written_;       // next ordered number to go out
  int level_;
  Deflater deflater_;
  std::string packed_;  // the writer's compressed stream, kept for its room
  std::string error_;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable work_done_;
  std::deque<Pending> pending_;  // in the order they go out
  std::deque<Pending*> jobs_;    // streams waiting for a worker
  bool stopping_ = false;
  unsigned idle_ = 0;            // workers waiting for a job
  bool writer_waiting_ = false;  // the writer waits for the first object
  std::vector<std::thread> workers_;
};

}  // namespace vellix
