/*
 * Keeps the checksum and offset in step with the bytes handed in, then gathers small pieces in a
 * buffer and passes on to the sink what is too large for it.
 */
#include "pdf/pdf_output.h"

#include "pdf/deflate.h"

namespace vellix {

void PdfOutput::write(std::string_view bytes) {
  crc_ = crc32_of(bytes, crc_);
  append(bytes);
}

void PdfOutput::write(std::string_view bytes, uint32_t crc) {
  // Joins the two checksums by length alone, without reading the bytes again.
  crc_ = crc32_joined(crc_, crc, bytes.size());
  append(bytes);
}

void PdfOutput::append(std::string_view bytes) {
  offset_ += bytes.size();
  if (failed_) return;
  if (buf_.size() + bytes.size() <= kBlock) {
    buf_.append(bytes);
    if (buf_.size() == kBlock) flush();
    return;
  }
  // What is buffered came earlier, so it must reach the sink first.
  flush();
  // A large piece goes out directly rather than through the buffer.
  if (bytes.size() >= kBlock) {
    write_out(bytes.data(), bytes.size());
  } else {
    buf_.append(bytes);
  }
}

bool PdfOutput::flush() {
  if (!buf_.empty()) {
    write_out(buf_.data(), buf_.size());
    buf_.clear();
  }
  return !failed_;
}

void PdfOutput::write_out(const char* data, size_t n) {
  if (failed_) return;
  std::string err;
  if (!sink_.write(data, n, &err)) {
    failed_ = true;
    error_ = err;
  }
}

}  // namespace vellix
