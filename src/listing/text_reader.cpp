#include "listing/text_reader.h"

#include <cstring>

namespace vellix {

namespace {
constexpr char kCtrlZ = 0x1A;
}

TextReader::TextReader(ByteSource& in, size_t block)
    : in_(in),
      block_(block == 0 ? 1 : block),
      // Room for a partial unit carried over, a held CR, one block and the
      // padding. Left uninitialized: a reader is made per file and pass, and
      // clearing the block each time cost a quarter of a run over many small
      // files.
      buf_(std::make_unique_for_overwrite<char[]>(kMaxUnit + 1 + block_ +
                                                  kPad)) {
  std::memset(buf_.get(), 0, kPad);
}

// Drops the CR of every CR LF pair in p[0..n) and returns the new length.
size_t TextReader::translate(char* p, size_t n) {
  char* cr = static_cast<char*>(std::memchr(p, '\r', n));
  if (cr == nullptr) return n;
  char* out = cr;
  char* end = p + n;
  for (char* q = cr; q < end; ++q) {
    if (*q == '\r' && q + 1 < end && q[1] == '\n') continue;
    *out++ = *q;
  }
  return static_cast<size_t>(out - p);
}

// Moves the unread text (less than a unit) to the front and appends the
// next translated block. Returns false when nothing more can come.
bool TextReader::refill() {
  if (at_end_) return false;
  size_t left = end_ - pos_;
  if (pos_ > 0 && left > 0) std::memmove(buf_.get(), buf_.get() + pos_, left);
  pos_ = 0;
  end_ = left;

  while (true) {
    size_t start = end_;
    if (held_cr_) buf_[end_++] = '\r';
    size_t got = 0;
    std::string err;
    if (!in_.read(buf_.get() + end_, block_, &got, &err)) {
      failed_ = true;
      error_ = err;
      got = 0;
    }
    if (got == 0) {
      // The end of the file: a held CR was its last byte and stays as it is.
      held_cr_ = false;
      at_end_ = true;
      std::memset(buf_.get() + end_, 0, kPad);
      return end_ > pos_;
    }
    char* fresh = buf_.get() + end_;
    char* z = static_cast<char*>(std::memchr(fresh, kCtrlZ, got));
    if (z != nullptr) {
      got = static_cast<size_t>(z - fresh);
      at_end_ = true;
    }
    held_cr_ = false;
    size_t n = translate(buf_.get() + start, end_ - start + got);
    end_ = start + n;
    if (!at_end_ && n > 0 && buf_[end_ - 1] == '\r') {
      held_cr_ = true;
      --end_;
    }
    std::memset(buf_.get() + end_, 0, kPad);
    if (end_ > pos_ || at_end_) return end_ > pos_;
  }
}

}  // namespace vellix
