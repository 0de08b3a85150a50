#include "listing/text_stream.h"

#include <cstdint>
#include <cstring>

#include "listing/line_scan.h"

namespace vellix {

TextStream::TextStream(OutputSink& sink, StreamMode mode)
    : sink_(sink), mode_(mode) {}

StreamMode TextStream::mode_for(const OutputSink& sink) {
  return sink.is_char_device() ? StreamMode::kEachPrint : StreamMode::kBlocks;
}

void TextStream::write_out(const char* data, size_t n) {
  if (failed_ || n == 0) return;
  if (!sink_.write(data, n, &error_)) failed_ = true;
}

void TextStream::put_byte(char c) {
  buf_[used_++] = c;
  if (used_ == kBufferSize) {
    write_out(buf_, used_);
    used_ = 0;
  }
}

void TextStream::print(std::string_view text) {
  if (failed_) return;
  if (mode_ == StreamMode::kImmediate) {
    std::string line;
    line.reserve(text.size() + 8);
    for (char c : text) {
      if (c == '\n') line.push_back('\r');
      line.push_back(c);
    }
    write_out(line.data(), line.size());
    return;
  }
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // Sixteen bytes at a time while the buffer has room for what they
    // become; each pass stops at the first LF among them.
    while (end - p >= 16 && kBufferSize - used_ >= 32) {
      uint32_t mask = lf_mask16(p);
      std::memcpy(buf_ + used_, p, 16);
      if (mask == 0) {
        used_ += 16;
        p += 16;
        continue;
      }
      unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
      used_ += k;
      buf_[used_++] = '\r';
      buf_[used_++] = '\n';
      p += k + 1;
    }
    // Near the end of the text or of a block: one byte at a time, so that
    // every block written is exactly full.
    if (p < end) {
      char c = *p++;
      if (c == '\n') put_byte('\r');
      put_byte(c);
    }
  }
  if (mode_ == StreamMode::kEachPrint) flush();
}

bool TextStream::flush() {
  write_out(buf_, used_);
  used_ = 0;
  return !failed_;
}

}  // namespace vellix
