// The bytes of a PDF on their way to an output sink: binary (no line-end
// translation), buffered in large blocks, with the running byte offset that
// the cross-reference table needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/files.h"

namespace vellix {

/// A buffered binary writer. After the first failed write everything later
/// is dropped; `failed()` and `error()` tell the caller.
class PdfOutput {
 public:
  static constexpr size_t kBlock = 64 * 1024;

  explicit PdfOutput(OutputSink& sink) : sink_(sink) { buf_.reserve(kBlock); }
  PdfOutput(const PdfOutput&) = delete;
  PdfOutput& operator=(const PdfOutput&) = delete;

  /// Appends `bytes`, writing out full blocks.
  void write(std::string_view bytes);
  /// Appends `bytes`, whose CRC-32 is `crc` (worked out where they were
  /// made, on another thread).
  void write(std::string_view bytes, uint32_t crc);
  /// Bytes written so far, buffered ones included.
  uint64_t offset() const { return offset_; }
  /// Writes out what the buffer holds. False once a write has failed.
  bool flush();
  /// The CRC-32 of every byte so far, from which the document's identifier
  /// is made.
  uint32_t crc() const { return crc_; }
  /// True once a write has failed.
  bool failed() const { return failed_; }
  /// The reason of the first write error.
  const std::string& error() const { return error_; }

 private:
  void append(std::string_view bytes);
  void write_out(const char* data, size_t n);

  OutputSink& sink_;
  std::string buf_;
  uint64_t offset_ = 0;
  uint32_t crc_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace vellix
