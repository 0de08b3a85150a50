#include "listing/text_reader.h"

#include <cstring>

namespace vellix {

namespace {
constexpr char kCtrlZ = 0x1A;
}

TextReader::TextReader(InputFile& in, size_t block, SpoolFile* copy)
    : in_(in), copy_(copy), block_(block == 0 ? 1 : block) {
  // Room for a partial unit carried over, a held CR, and one block.
  buf_.resize(kMaxUnit + 1 + block_);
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

// Moves the unread text to the front and appends the next translated block.
// Returns false when nothing more can come.
bool TextReader::refill() {
  if (at_end_) return false;
  size_t left = end_ - pos_;
  if (pos_ > 0 && left > 0) std::memmove(buf_.data(), buf_.data() + pos_, left);
  pos_ = 0;
  end_ = left;

  while (true) {
    size_t start = end_;
    if (held_cr_) buf_[end_++] = '\r';
    size_t got = 0;
    std::string err;
    bool ok = in_.read(buf_.data() + end_, block_, &got, &err);
    if (!ok) {
      failed_ = true;
      error_ = err;
      got = 0;
    }
    if (got > 0 && copy_ != nullptr && !copy_failed_) {
      if (!copy_->append(buf_.data() + end_, got, &copy_error_))
        copy_failed_ = true;
    }
    if (got == 0) {
      // End of the file: a held CR was its last byte and stays as it is.
      held_cr_ = false;
      at_end_ = true;
      return end_ > pos_;
    }
    char* fresh = buf_.data() + end_;
    char* z = static_cast<char*>(std::memchr(fresh, kCtrlZ, got));
    if (z != nullptr) {
      got = static_cast<size_t>(z - fresh);
      at_end_ = true;
    }
    held_cr_ = false;
    size_t n = translate(buf_.data() + start, end_ - start + got);
    end_ = start + n;
    if (!at_end_ && n > 0 && buf_[end_ - 1] == '\r') {
      // Whether this CR is half of a CR LF pair depends on the next byte.
      held_cr_ = true;
      --end_;
    }
    if (end_ > pos_ || at_end_) return end_ > pos_;
  }
}

bool TextReader::next(TextLine* line) {
  while (true) {
    size_t avail = end_ - pos_;
    size_t span = avail < kMaxUnit ? avail : kMaxUnit;
    const char* p = buf_.data() + pos_;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', span));
    size_t len = 0;
    if (lf != nullptr) {
      len = static_cast<size_t>(lf - p) + 1;
    } else if (avail >= kMaxUnit) {
      len = kMaxUnit;
    } else if (at_end_) {
      len = avail;
    }
    if (len > 0) {
      line->data = p;
      line->size = len;
      pos_ += len;
      return true;
    }
    if (!refill()) return false;
  }
}

bool TextReader::next_span(std::string_view* span) {
  if (pos_ == end_ && !refill()) return false;
  *span = std::string_view(buf_.data() + pos_, end_ - pos_);
  pos_ = end_;
  return true;
}

}  // namespace vellix
