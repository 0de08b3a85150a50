// A UTF-8 decoder fed one byte at a time, so that a character may straddle
// two units of text. Well-formed means as Unicode defines it: no overlong
// forms, no surrogates, nothing above U+10FFFF; every byte of an ill-formed
// sequence comes out on its own, marked as bad.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vellix {

/// One result of decoding: a character, or a byte that is not UTF-8.
struct Decoded {
  char32_t value = 0;  ///< the code point, or the bad byte's value
  bool bad = false;
};

/// Decodes a stream of bytes; `emit` receives each Decoded in order.
class Utf8Decoder {
 public:
  /// Takes the next byte.
  template <typename Emit>
  void feed(unsigned char byte, Emit&& emit) {
    if (need_ != 0) {
      if (byte >= lo_ && byte <= hi_) {
        code_ = code_ << 6 | (byte & 0x3Fu);
        pending_[count_++] = byte;
        lo_ = 0x80;
        hi_ = 0xBF;
        if (--need_ == 0) {
          count_ = 0;
          emit(Decoded{code_, false});
        }
        return;
      }
      flush(emit);
    }
    if (byte < 0x80) {
      emit(Decoded{byte, false});
      return;
    }
    lo_ = 0x80;
    hi_ = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
      need_ = 1;
      code_ = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      need_ = 2;
      code_ = byte & 0x0Fu;
      if (byte == 0xE0) lo_ = 0xA0;
      if (byte == 0xED) hi_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      need_ = 3;
      code_ = byte & 0x07u;
      if (byte == 0xF0) lo_ = 0x90;
      if (byte == 0xF4) hi_ = 0x8F;
    } else {
      emit(Decoded{byte, true});
      return;
    }
    pending_[0] = byte;
    count_ = 1;
  }

  /// Ends the stream: the bytes of an unfinished sequence come out as bad.
  template <typename Emit>
  void flush(Emit&& emit) {
    for (int i = 0; i < count_; ++i) emit(Decoded{pending_[i], true});
    count_ = 0;
    need_ = 0;
  }

  /// True while a sequence is begun but not finished.
  bool pending() const { return need_ != 0; }

  /// The character of a whole three-byte sequence at the start of the `n`
  /// bytes at `p`, when none is pending and its lead byte sets no narrower
  /// bounds (not E0 or ED), as three feed()s would emit it; else 0. The
  /// form of nearly all Chinese, Japanese and Korean text, taken at once.
  char32_t whole_three_bytes(const char* p, size_t n) const {
    if (need_ != 0 || n < 3) return 0;
    const auto lead = static_cast<unsigned char>(p[0]);
    const auto second = static_cast<unsigned char>(p[1]);
    const auto third = static_cast<unsigned char>(p[2]);
    if (lead < 0xE1 || lead > 0xEF || lead == 0xED) return 0;
    if ((second & 0xC0u) != 0x80 || (third & 0xC0u) != 0x80) return 0;
    return (lead & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
  }

 private:
  int need_ = 0;
  int count_ = 0;
  char32_t code_ = 0;
  unsigned char lo_ = 0x80, hi_ = 0xBF;
  unsigned char pending_[4] = {};
};

}  // namespace vellix
