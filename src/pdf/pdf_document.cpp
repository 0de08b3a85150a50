#include "pdf/pdf_document.h"

#include "pdf/pdf_syntax.h"

namespace vellix {

PdfDocument::PdfDocument(PdfOutput& out, uint32_t fixed, int compression_level)
    : out_(out),
      fixed_(fixed),
      fixed_offsets_(fixed + 1, 0),
      next_(fixed + 1),
      deflater_(compression_level) {
  // The binary comment marks the file as holding 8-bit data.
  out_.write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
}

void PdfDocument::begin_object(uint32_t number) {
  const uint64_t at = out_.offset();
  if (number <= fixed_) {
    fixed_offsets_[number] = at;
  } else {
    if (number == fixed_ + 1) {
      first_ordered_ = at;
    } else {
      const uint64_t step = at - last_ordered_;
      if (step > UINT32_MAX && error_.empty())
        error_ = "an object of the PDF is too large";
      steps_.push_back(static_cast<uint32_t>(step));
    }
    last_ordered_ = at;
    ++next_;
  }
  std::string head;
  append_int(&head, number);
  head.append(" 0 obj\n");
  out_.write(head);
}

void PdfDocument::stream_object(uint32_t number, std::string_view dict,
                                std::string_view data, bool compress) {
  std::string_view body = data;
  dict_.assign("<<");
  dict_.append(dict);
  if (compress) {
    std::string err;
    if (!deflater_.compress(data, &packed_, &err)) {
      if (error_.empty()) error_ = err;
      packed_.clear();
    }
    body = packed_;
    dict_.append("/Filter/FlateDecode");
  }
  dict_.append("/Length ");
  append_int(&dict_, static_cast<int64_t>(body.size()));
  dict_.append(">>\nstream\n");
  begin_object(number);
  out_.write(dict_);
  out_.write(body);
  out_.write("\nendstream\n");
  end_object();
}

namespace {

void append_xref_entry(std::string* out, uint64_t offset) {
  std::string digits;
  append_int(&digits, static_cast<int64_t>(offset));
  out->append(10 - digits.size(), '0');
  out->append(digits);
  out->append(" 00000 n \n");
}

void append_hex32(std::string* out, uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out->push_back(kHex[(value >> shift) & 0xF]);
}

}  // namespace

bool PdfDocument::finish(uint32_t root, uint32_t info, std::string* err) {
  const uint64_t xref_at = out_.offset();
  std::string text = "xref\n0 ";
  append_int(&text, next_);
  text.append("\n0000000000 65535 f \n");
  for (uint32_t n = 1; n <= fixed_; ++n) {
    if (fixed_offsets_[n] == 0) {
      text.append("0000000000 00000 f \n");
    } else {
      append_xref_entry(&text, fixed_offsets_[n]);
    }
  }
  if (next_ > fixed_ + 1) {
    uint64_t at = first_ordered_;
    append_xref_entry(&text, at);
    for (uint32_t step : steps_) {
      at += step;
      append_xref_entry(&text, at);
      if (text.size() >= PdfOutput::kBlock) {
        out_.write(text);
        text.clear();
      }
    }
  }
  // The identifier is made from every byte before the trailer: the same
  // document gives the same one.
  std::string id;
  append_hex32(&id, out_.crc(), 8);
  append_hex32(&id, out_.adler(), 8);
  append_hex32(&id, xref_at, 16);
  text.append("trailer\n<</Size ");
  append_int(&text, next_);
  text.append("/Root ");
  append_ref(&text, root);
  text.append("/Info ");
  append_ref(&text, info);
  text.append("/ID[<").append(id).append("><").append(id).append(">]>>\n");
  text.append("startxref\n");
  append_int(&text, static_cast<int64_t>(xref_at));
  text.append("\n%%EOF\n");
  out_.write(text);
  out_.flush();
  if (failed()) {
    *err = error();
    return false;
  }
  return true;
}

}  // namespace vellix
