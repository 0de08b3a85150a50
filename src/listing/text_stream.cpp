#include "listing/text_stream.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "listing/input_policy.h"
#include "listing/line_scan.h"

namespace vellix {

TextStream::TextStream(OutputSink& sink, StreamMode mode)
    : sink_(sink), mode_(mode) {}

StreamMode TextStream::mode_for(const OutputSink& sink) {
  return vellix::writes_each_print(sink.facts().kind) ? StreamMode::kEachPrint
                                                      : StreamMode::kBlocks;
}

void TextStream::write_out(const char* data, size_t n) {
  if (failed_ || n == 0) return;
  if (!sink_.write(data, n, &error_)) failed_ = true;
}

// Writes out the full block and moves what ran past it to the front.
void TextStream::write_block() {
  write_out(buf_, kBufferSize);
  used_ -= kBufferSize;
  std::memcpy(buf_, buf_ + kBufferSize, used_);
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
  // Sixteen bytes at a time: each step copies them whole (the buffer has
  // slack past its end for that) and keeps those up to the first LF, or up
  // to the end of the block. Locals, not members, so that the byte stores
  // cannot be taken to alias them.
  const char* p = text.data();
  const char* const end = p + text.size();
  char* out = buf_ + used_;
  char* const limit = buf_ + kBufferSize;
  while (p < end) {
    if (end - p >= 16) {
      uint32_t mask = lf_mask16(p);
      std::memcpy(out, p, 16);
      size_t room = static_cast<size_t>(limit - out);
      size_t plain =
          mask == 0 ? 16 : static_cast<unsigned>(std::countr_zero(mask));
      if (plain >= room || mask == 0) {
        size_t take = plain < room ? plain : room;
        out += take;
        p += take;
      } else {
        out += plain;
        *out++ = '\r';
        p += plain + 1;
        if (out == limit) {
          write_out(buf_, kBufferSize);
          out = buf_;
        }
        *out++ = '\n';
      }
    } else {
      char c = *p++;
      if (c == '\n') {
        *out++ = '\r';
        if (out == limit) {
          write_out(buf_, kBufferSize);
          out = buf_;
        }
      }
      *out++ = c;
    }
    if (out == limit) {
      write_out(buf_, kBufferSize);
      out = buf_;
    }
  }
  used_ = static_cast<size_t>(out - buf_);
  if (mode_ == StreamMode::kEachPrint) flush();
}

// Copies bytes that hold no LF into the buffer, writing out each full block.
void TextStream::append(const char* data, size_t n) {
  while (n > 0) {
    size_t take = kBufferSize - used_;
    if (take > n) take = n;
    std::memcpy(buf_ + used_, data, take);
    used_ += take;
    data += take;
    n -= take;
    if (used_ == kBufferSize) {
      write_out(buf_, kBufferSize);
      used_ = 0;
    }
  }
}

void TextStream::print_unit_slowly(std::string_view unit) {
  if (failed_) return;
  if (mode_ == StreamMode::kImmediate) {
    print(unit);
    return;
  }
  size_t n = unit.size();
  const bool lf = n > 0 && unit[n - 1] == '\n';
  if (lf) --n;
  append(unit.data(), n);
  if (lf) append("\r\n", 2);
  if (mode_ == StreamMode::kEachPrint) flush();
}

bool TextStream::flush() {
  write_out(buf_, used_);
  used_ = 0;
  return !failed_;
}

}  // namespace vellix
