#include "listing/text_stream.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "listing/input_policy.h"
#include "text/byte_scan.h"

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

void TextStream::write_blocks() {
  size_t at = 0;
  for (; used_ - at >= kBufferSize; at += kBufferSize)
    write_out(buf_ + at, kBufferSize);
  if (at == 0) return;
  used_ -= at;
  std::memmove(buf_, buf_ + at, used_);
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
  // to the end of the batch. Locals, not members, so that the byte stores
  // cannot be taken to alias them.
  const char* p = text.data();
  const char* const end = p + text.size();
  char* out = buf_ + used_;
  char* const limit = buf_ + kBatch;
  // Writes out the full batch.
  auto write_batch = [&] {
    used_ = kBatch;
    write_blocks();
    out = buf_;
  };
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
        if (out == limit) write_batch();
        *out++ = '\n';
      }
    } else {
      char c = *p++;
      if (c == '\n') {
        *out++ = '\r';
        if (out == limit) write_batch();
      }
      *out++ = c;
    }
    if (out == limit) write_batch();
  }
  used_ = static_cast<size_t>(out - buf_);
  if (mode_ == StreamMode::kEachPrint) flush();
}

void TextStream::print_as_is_slowly(std::string_view text) {
  if (failed_) return;
  if (mode_ == StreamMode::kImmediate) {
    write_out(text.data(), text.size());
    return;
  }
  append(text.data(), text.size());
  if (mode_ == StreamMode::kEachPrint) flush();
}

// Copies bytes that hold no LF into the buffer, writing out each full batch.
void TextStream::append(const char* data, size_t n) {
  while (n > 0) {
    size_t take = kBatch - used_;
    if (take > n) take = n;
    std::memcpy(buf_ + used_, data, take);
    used_ += take;
    data += take;
    n -= take;
    if (used_ == kBatch) write_blocks();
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

UnitsTaken TextStream::print_units(const TextSpan& whole, int64_t max_units) {
  if (mode_ != StreamMode::kBlocks) {
    return whole.for_each_unit(
        max_units, [this](std::string_view unit) { print_unit(unit); });
  }
  const TextSpan span = whole;
  // Each unit copied up to its LF in loads and stores of sixteen bytes (the
  // span may be read past its end, and the buffer has slack for a unit that
  // runs past the batch), then CR LF; the reader tells where the LFs are.
  // Locals, not members, so that the byte stores cannot be taken to alias them.
  const char* from = span.data;
  const char* const end = from + span.size;
  char* out = buf_ + used_;
  char* const limit = buf_ + kBatch;
  int64_t left = max_units;
  static_assert(TextReader::kReadableBehind >= 32);
  auto copy = [&out](const char* in, size_t n) {
    // Most lines are shorter than 32 bytes: those take no loop.
    char* to = out;
    std::memcpy(to, in, 16);
    std::memcpy(to + 16, in + 16, 16);
    for (size_t i = 32; i < n; i += 16) std::memcpy(to + i, in + i, 16);
    out += n;
  };
  auto spill = [&] {
    used_ = static_cast<size_t>(out - buf_);
    write_blocks();
    out = buf_ + used_;
  };
  for (size_t j = 0; 64 * j < span.size; ++j) {
    const char* const w = span.data + 64 * j;
    for (uint64_t lfs = span.lfs(j); lfs != 0; lfs &= lfs - 1) {
      const char* lf = w + std::countr_zero(lfs);
      copy(from, static_cast<size_t>(lf - from));
      *out++ = '\r';
      *out++ = '\n';
      from = lf + 1;
      if (out >= limit) spill();
      if (--left == 0) goto done;
    }
  }
  if (from != end) {
    // The last unit holds no LF.
    copy(from, static_cast<size_t>(end - from));
    from = end;
    --left;
    if (out >= limit) spill();
  }
done:
  used_ = static_cast<size_t>(out - buf_);
  return {static_cast<size_t>(from - span.data), max_units - left};
}

bool TextStream::flush() {
  write_blocks();
  write_out(buf_, used_);
  used_ = 0;
  return !failed_;
}

}  // namespace vellix
