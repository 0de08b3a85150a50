#include "listing/text_stream.h"

#include <cstring>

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

// Copies bytes into the buffer, writing out each full 512-byte block.
void TextStream::put(const char* data, size_t n) {
  while (n > 0) {
    size_t room = kBufferSize - used_;
    size_t take = n < room ? n : room;
    std::memcpy(buf_ + used_, data, take);
    used_ += take;
    data += take;
    n -= take;
    if (used_ == kBufferSize) {
      write_out(buf_, used_);
      used_ = 0;
    }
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
    const char* lf = static_cast<const char*>(
        std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (lf == nullptr) {
      put(p, static_cast<size_t>(end - p));
      break;
    }
    put(p, static_cast<size_t>(lf - p));
    put("\r\n", 2);
    p = lf + 1;
  }
  if (mode_ == StreamMode::kEachPrint) flush();
}

bool TextStream::flush() {
  write_out(buf_, used_);
  used_ = 0;
  return !failed_;
}

}  // namespace vellix
