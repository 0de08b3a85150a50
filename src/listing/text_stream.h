// Text-mode output: every LF written goes out as CR LF, all other bytes
// unchanged, through a small buffer over an OutputSink.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "host/files.h"
#include "listing/short_copy.h"
#include "listing/text_reader.h"

namespace vellix {

/// How a TextStream hands its bytes to the sink.
enum class StreamMode {
  kBlocks,     ///< 512-byte blocks, the rest on flush (a file or a pipe)
  kEachPrint,  ///< written out at the end of every print (a terminal)
  kImmediate,  ///< each print in a single write, unbuffered (diagnostics)
};

/// A buffered text stream. After the first write error every later print is
/// dropped; `failed()` and `error()` tell the caller.
class TextStream {
 public:
  /// The size of each write but the last one of a flush.
  static constexpr size_t kBufferSize = 512;
  /// How much text in blocks is held before its blocks go out, one write
  /// each, one after another: a write's trip into the system leaves the
  /// processor's caches and branch history cold for the listing's own
  /// loop. Made between writes of every 512 bytes, that loop took 60 MB
  /// of C 12 ms longer (47 ms against 36 ms of user time, medians of
  /// 21 runs) than between runs of them.
  static constexpr size_t kBatch = 64 * 1024;
  static_assert(kBatch % kBufferSize == 0);

  TextStream(OutputSink& sink, StreamMode mode);
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  /// Picks kEachPrint for a character device, kBlocks otherwise.
  static StreamMode mode_for(const OutputSink& sink);

  /// Writes one print's text, turning each LF into CR LF.
  void print(std::string_view text);
  /// Writes one print's text that is in the stream's form already, each LF
  /// behind its CR: the bytes and writes of print() of the text without
  /// those CRs, with no search for LFs.
  void print_as_is(std::string_view text) {
    // Most such prints (the rows) fit in the batch as it stands and are
    // copied whole, as units are.
    const size_t n = text.size();
    if (mode_ == StreamMode::kBlocks && n > 0 && used_ + n < kBatch) {
      copy_short(buf_ + used_, text.data(), n);
      used_ += n;
      return;
    }
    print_as_is_slowly(text);
  }
  /// Writes a unit of text (at most TextReader::kMaxUnit bytes, no LF but
  /// as its last byte) as one print: the same bytes as print(unit), without
  /// searching it for LFs.
  void print_unit(std::string_view unit) {
    // A unit of up to 255 bytes is copied whole behind what the buffer
    // holds, running into the slack past the batch if need be, and a last
    // LF becomes CR LF; a full batch then goes out and the rest moves to
    // the front. Bytes put in the buffer after a failure never go out.
    const size_t n = unit.size();
    if (mode_ == StreamMode::kBlocks && n > 0 && n <= kMaxUnit) {
      char* out = buf_ + used_;
      copy_short(out, unit.data(), n);
      size_t used = used_ + n;
      // Asked of the unit, not of the copy: reading back a byte just
      // stored as part of a wider store stalls the processor.
      if (unit[n - 1] == '\n') {
        out[n - 1] = '\r';
        out[n] = '\n';
        ++used;
      }
      used_ = used;
      if (used >= kBatch) write_blocks();
      return;
    }
    print_unit_slowly(unit);
  }
  /// Writes the first units of `span`, at most `max_units`, each as
  /// print_unit() would; says how many. Written in blocks, they are copied
  /// together.
  UnitsTaken print_units(const TextSpan& span, int64_t max_units);
  /// Writes out every whole block held, keeping the rest. Called where
  /// another stream may be written to next (a diagnostic between files),
  /// so that its writes fall among this stream's where they would if
  /// every block went out as soon as it was full.
  void write_blocks();
  /// Writes out whatever the buffer holds: every whole block, then the
  /// rest. False once a write has failed.
  bool flush();

  bool failed() const { return failed_; }
  /// The reason of the first write error.
  const std::string& error() const { return error_; }

 private:
  static constexpr size_t kMaxUnit = TextReader::kMaxUnit;

  void write_out(const char* data, size_t n);
  void append(const char* data, size_t n);
  void print_unit_slowly(std::string_view unit);
  void print_as_is_slowly(std::string_view text);

  OutputSink& sink_;
  StreamMode mode_;
  // Slack past the batch takes a unit that runs over its end, with its CR,
  // and lets a sixteen-byte store run over the end of that.
  char buf_[kBatch + kMaxUnit + 1 + 16];
  size_t used_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace vellix
