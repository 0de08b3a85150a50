#include "listing/text_reader.h"

#include <array>
#include <bit>
#include <cstring>

namespace vellix {

namespace {

constexpr char kCtrlZ = 0x1A;

// Reads up to this long are searched here for the bytes to translate: the
// library's search costs more to start than such a read takes to search.
constexpr size_t kShortRead = 512;

// True when p[0..n) holds no CR and no Ctrl-Z.
bool is_plain(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    if (cr_or_ctrl_z_mask16(p + i) != 0) return false;
  }
  for (; i < n; ++i) {
    if (p[i] == '\r' || p[i] == kCtrlZ) return false;
  }
  return true;
}

// The number of bits set in each byte value.
constexpr auto kOnes = [] {
  std::array<uint8_t, 256> ones{};
  for (size_t i = 0; i < ones.size(); ++i) ones[i] = std::popcount(i);
  return ones;
}();

// How many of the sixteen bits of `mask` lie above its highest set bit.
size_t bits_above_highest(uint32_t mask) {
  return static_cast<size_t>(std::countl_zero(mask)) - 16;
}

}  // namespace

TextReader::TextReader(ByteSource& in, size_t block)
    : TextReader(in, own_, block) {}

TextReader::TextReader(ByteSource& in, ReadBuffer& buffer, size_t block)
    : in_(in),
      block_(block == 0 ? 1 : block),
      // Room for a partial unit carried over, a held CR, one block and the
      // padding. Left uninitialized: a reader is made per file and pass, and
      // clearing the block each time cost a quarter of a run over many small
      // files.
      buf_(buffer.get(kMaxUnit + 1 + block_ + kPad)) {
  std::memset(buf_, 0, kPad);
}

bool TextReader::next_long(TextLine* line) {
  while (true) {
    const char* p = buf_ + pos_;
    const size_t avail = end_ - pos_;
    const size_t look = avail < kMaxUnit ? avail : kMaxUnit;
    size_t len = 0;
    // Sixteen bytes at a time; the zero bytes behind the text hold no LF.
    for (size_t i = 0; i < look; i += 16) {
      if (uint32_t mask = lf_mask16(p + i)) {
        size_t lf = i + static_cast<unsigned>(std::countr_zero(mask));
        if (lf < look) len = lf + 1;
        break;
      }
    }
    if (len == 0) {
      if (avail >= kMaxUnit)
        len = kMaxUnit;
      else if (at_end_)
        len = avail;
    }
    if (len > 0) {
      line->data = p;
      line->size = len;
      pos_ += len;
      return true;
    }
    if (!refill()) return false;
    // Most blocks, and the whole of a small file, begin with a short unit.
    find_lfs();
    if (lfs_ != 0) return next(line);
  }
}

void TextReader::find_lines() {
  // Each LF ends a unit as long as its line holds at most 255 bytes. While
  // each 64 bytes hold an LF, no line is longer than 128 bytes; only past
  // 64 bytes without one is a line's length worked out. A line that may be
  // longer, or the end of what was read, ends the lines; a few pages of
  // them are looked at in one go, and where their LFs are is kept for the
  // writer. The zero bytes behind the text hold no LF.
  const char* const base = buf_;
  const size_t stop = end_ - pos_ > kAhead ? pos_ + kAhead : end_;
  size_t line = pos_;  // after the last LF so far
  size_t j = 0;
  bits_from_ = pos_;
  for (size_t i = pos_; i < stop; i += 64, ++j) {
    const uint64_t lfs = lf_mask64(base + i);
    lf_bits_[j] = lfs;
    if (lfs == 0 ? i + 64 - line >= kMaxUnit
                 : i + static_cast<size_t>(std::countr_zero(lfs)) + 1 - line >
                       kMaxUnit) {
      ++j;
      break;
    }
    if (lfs != 0) line = i + 64 - static_cast<size_t>(std::countl_zero(lfs));
  }
  lf_bits_[j] = 0;
  lines_end_ = line;
}

bool TextReader::next_units(TextSpan* span) {
  while (true) {
    if (lines_end_ <= pos_) find_lines();
    if (lines_end_ > pos_) {
      const size_t at = pos_ - bits_from_;
      *span = {buf_ + pos_, lines_end_ - pos_, lf_bits_ + at / 64,
               static_cast<unsigned>(at % 64)};
      return true;
    }
    // What is left of the block holds no whole line; less than a unit of
    // it waits for the next block, as next() would have it.
    if (at_end_ || end_ - pos_ >= kMaxUnit) break;
    if (!refill()) return false;
  }
  // A unit that is no whole line of its own: cut as next() cuts it, and
  // handed out in the same way.
  TextLine unit;
  lfs_ = 0;
  if (!next(&unit)) return false;
  lfs_ = 0;
  pos_ = static_cast<size_t>(unit.data - buf_);
  bits_from_ = pos_;
  for (size_t j = 0; 64 * j < unit.size; ++j)
    lf_bits_[j] = lf_mask64(unit.data + 64 * j);
  *span = {unit.data, unit.size, lf_bits_, 0};
  return true;
}

int64_t TextReader::count_units() {
  int64_t units = 0;
  do {
    // Each LF ends a line, and a line of n bytes, its LF included, makes
    // ceil(n / 255) units: one for each LF, and more for a line longer than
    // a unit. Only the first LF of sixteen bytes can end such a line, and
    // only when the last LF before them lies 240 bytes back or more; the
    // line's start is then worked out from that LF. The zero bytes behind
    // the text hold no LF.
    const char* const base = buf_;
    size_t line = pos_;        // where the line not yet ended starts
    size_t last_block = pos_;  // the sixteen bytes that held the last LF
    uint32_t last_mask = 0;
    size_t i = pos_;
    while (i < end_) {
      const uint32_t mask = lf_mask16(base + i);
      if (mask == 0) {
        i += 16;
        continue;
      }
      if (i - last_block >= 240) {
        if (last_mask != 0)
          line = last_block + 16 - bits_above_highest(last_mask);
        const size_t n =
            i + static_cast<size_t>(std::countr_zero(mask)) + 1 - line;
        if (n > kMaxUnit) units += static_cast<int64_t>((n - 1) / kMaxUnit);
      }
      units += kOnes[mask & 0xFF] + kOnes[mask >> 8];
      last_block = i;
      last_mask = mask;
      i += 16;
      // Past an LF, where every 128 bytes of the text ahead hold an LF,
      // no line there is longer than 255 bytes, the first one included:
      // each LF ends one unit, and only the LFs need counting. The last
      // LF is then looked for in the last such stretch.
      size_t w = i;
      if (w + LfTally::kWindow <= end_) {
        LfTally tally;
        while (w + LfTally::kWindow <= end_ && tally.add_window(base + w))
          w += LfTally::kWindow;
        if (w != i) {
          units += tally.total();
          do w -= 16;
          while ((last_mask = lf_mask16(base + w)) == 0);
          last_block = w;
          i = w + 16;
        }
      }
    }
    if (last_mask != 0) line = last_block + 16 - bits_above_highest(last_mask);
    // The rest holds no LF: whole units of 255 bytes now, and at the end of
    // the text what is left; otherwise that waits for the next block.
    const size_t rest = end_ - line;
    if (at_end_) {
      units += static_cast<int64_t>((rest + kMaxUnit - 1) / kMaxUnit);
      pos_ = end_;
    } else {
      units += static_cast<int64_t>(rest / kMaxUnit);
      pos_ = line + rest / kMaxUnit * kMaxUnit;
    }
  } while (refill());
  return units;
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
  lfs_ = 0;
  lines_end_ = 0;
  if (at_end_) return false;
  size_t left = end_ - pos_;
  if (pos_ > 0 && left > 0) std::memmove(buf_, buf_ + pos_, left);
  pos_ = 0;
  end_ = left;

  while (true) {
    size_t start = end_;
    if (held_cr_) buf_[end_++] = '\r';
    size_t got = 0;
    std::string err;
    if (!in_.read(buf_ + end_, block_, &got, &err)) {
      failed_ = true;
      error_ = err;
      got = 0;
    }
    if (got == 0) {
      // The end of the file: a held CR was its last byte and stays as it is.
      held_cr_ = false;
      at_end_ = true;
      std::memset(buf_ + end_, 0, kPad);
      return end_ > pos_;
    }
    // A source that knows it has given its last byte spares the read that
    // would say so, and the refill around it: for a file of a few lines
    // that was a tenth of the reading.
    if (in_.at_end()) at_end_ = true;
    char* fresh = buf_ + end_;
    if (got <= kShortRead && start == end_ && is_plain(fresh, got)) {
      // Nothing to translate, as in most small files.
      end_ += got;
      std::memset(buf_ + end_, 0, kPad);
      return true;
    }
    char* z = static_cast<char*>(std::memchr(fresh, kCtrlZ, got));
    if (z != nullptr) {
      got = static_cast<size_t>(z - fresh);
      at_end_ = true;
    }
    held_cr_ = false;
    size_t n = translate(buf_ + start, end_ - start + got);
    end_ = start + n;
    if (!at_end_ && n > 0 && buf_[end_ - 1] == '\r') {
      held_cr_ = true;
      --end_;
    }
    std::memset(buf_ + end_, 0, kPad);
    if (end_ > pos_ || at_end_) return end_ > pos_;
  }
}

}  // namespace vellix
