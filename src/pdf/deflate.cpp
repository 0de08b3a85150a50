/*
 * Compresses each buffer in one deflate call on a z_stream that lives as long as its Deflater, and
 * computes CRC-32 sums that share no state with it.
 */
#include "pdf/deflate.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace vellix {

struct Deflater::State {
  z_stream z;
  int level = 0;
  bool ready = false;
};

Deflater::Deflater(int level) : state_(std::make_unique<State>()) {
  std::memset(&state_->z, 0, sizeof state_->z);
  state_->level = level;
  // A failure here only leaves `ready` false; the constructor does not report it.
  state_->ready = deflateInit(&state_->z, level) == Z_OK;
}

Deflater::~Deflater() {
  if (state_->ready) deflateEnd(&state_->z);
}

bool Deflater::compress(std::string_view in, std::string* out,
                        std::string* err) {
  z_stream& z = state_->z;
  if (!state_->ready) {
    // Zeroed again so that zlib finds null allocator fields and uses its own.
    std::memset(&z, 0, sizeof z);
    state_->ready = deflateInit(&z, state_->level) == Z_OK;
  }
  // The reset keeps zlib's memory but sets its totals back to zero, which the final resize relies
  // on.
  if (!state_->ready || deflateReset(&z) != Z_OK) throw std::bad_alloc();
  out->resize(deflateBound(&z, static_cast<uLong>(in.size())));
  // zlib's interface takes a non-const pointer but never writes through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out->data());
  z.avail_out = static_cast<uInt>(out->size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
    *err = "compression failed";
    return false;
  }
  // Cuts the worst-case room down to the bytes written.
  out->resize(z.total_out);
  return true;
}

uint32_t crc32_of(std::string_view bytes, uint32_t crc) {
  return static_cast<uint32_t>(
      crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uInt>(bytes.size())));
}

// For "ab" and "cde", `second_size` is 3; the bytes themselves are not needed.
uint32_t crc32_joined(uint32_t first, uint32_t second, uint64_t second_size) {
  return static_cast<uint32_t>(
      crc32_combine(first, second, static_cast<z_off_t>(second_size)));
}

}  // namespace vellix
