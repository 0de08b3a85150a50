// Cuts an input file into the units in which files are counted and printed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/host.h"

namespace vellix {

/// One unit of text: up to 255 bytes, ending after an LF, after its 255th
/// byte, or at the end of the file. Valid until the next read.
struct TextLine {
  const char* data = nullptr;
  size_t size = 0;
  std::string_view view() const { return {data, size}; }
};

/// Reads an input file in text form: CR LF reads as LF (also across block
/// boundaries), a lone CR is an ordinary byte, and the first Ctrl-Z ends the
/// text. A read error ends the text too; `failed()` then says so.
class TextReader {
 public:
  static constexpr size_t kMaxUnit = 255;
  static constexpr size_t kDefaultBlock = 128 * 1024;

  /// Reads `in` in blocks of `block` bytes. When `copy` is given, every byte
  /// read from `in` is appended to it as well.
  explicit TextReader(InputFile& in, size_t block = kDefaultBlock,
                      SpoolFile* copy = nullptr);

  /// Sets `*line` to the next unit; false at the end of the text.
  bool next(TextLine* line);
  /// Sets `*span` to all the text read and not yet taken (at least one
  /// byte), which is then taken; false at the end of the text. Valid until
  /// the next read. Where units end is for the caller to find.
  bool next_span(std::string_view* span);

  /// True when a read error ended the text early; `error()` gives the reason.
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  /// True when appending to the copy failed; `copy_error()` gives the reason.
  bool copy_failed() const { return copy_failed_; }
  const std::string& copy_error() const { return copy_error_; }

 private:
  bool refill();
  size_t translate(char* p, size_t n);

  InputFile& in_;
  SpoolFile* copy_;
  size_t block_;
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0;  // next unread byte of translated text
  size_t end_ = 0;  // end of translated text in buf_
  bool held_cr_ =
      false;  // a CR ended the last block; its fate waits on the next
  bool at_end_ = false;
  bool failed_ = false;
  bool copy_failed_ = false;
  std::string error_;
  std::string copy_error_;
};

}  // namespace vellix
