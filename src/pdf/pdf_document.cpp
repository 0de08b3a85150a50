#include "pdf/pdf_document.h"

#include "pdf/pdf_syntax.h"

namespace vellix {

namespace {

// Objects held back at most for each worker, which bounds the memory.
constexpr size_t kPendingPerWorker = 16;

}  // namespace

PdfDocument::PdfDocument(PdfOutput& out, uint32_t fixed, int compression_level,
                         unsigned workers)
    : out_(out),
      fixed_(fixed),
      fixed_offsets_(fixed + 1, 0),
      next_(fixed + 1),
      next_written_(fixed + 1),
      pool_(compression_level, workers) {
  // The binary comment marks the file as holding 8-bit data.
  out_.write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
}

void PdfDocument::record_offset(uint32_t number) {
  const uint64_t at = out_.offset();
  if (number <= fixed_) {
    fixed_offsets_[number] = at;
    return;
  }
  if (number == fixed_ + 1) {
    first_ordered_ = at;
  } else {
    const uint64_t step = at - last_ordered_;
    if (step > UINT32_MAX && error_.empty())
      error_ = "an object of the PDF is too large";
    steps_.push_back(static_cast<uint32_t>(step));
  }
  last_ordered_ = at;
  ++next_written_;
}

void PdfDocument::write_head(uint32_t number) {
  record_offset(number);
  std::string head;
  append_int(&head, number);
  head.append(" 0 obj\n");
  out_.write(head);
}

void PdfDocument::begin_object(uint32_t number) {
  write_ready(true);
  if (number > fixed_) ++next_;
  write_head(number);
}

void PdfDocument::write_pending(Pending& item) {
  StreamJob& job = item.job;
  if (item.stream && !job.compressed) {
    // Not compressed yet, or not by a worker that lacked the memory: here,
    // where a lack of memory ends the run with its message.
    std::string err;
    if (!pool_.compress_here(&job, &err) && error_.empty()) error_ = err;
  }
  write_head(item.number);
  if (!item.stream) {
    out_.write(item.dict);
    out_.write("endobj\n");
    return;
  }
  std::string dict = "<<";
  dict.append(item.dict);
  if (job.compressed) dict.append("/Filter/FlateDecode");
  dict.append("/Length ");
  append_int(&dict, static_cast<int64_t>(job.data.size()));
  dict.append(">>\nstream\n");
  out_.write(dict);
  if (job.compressed) {
    out_.write(job.data, job.crc);
  } else {
    out_.write(job.data);
  }
  out_.write("\nendstream\nendobj\n");
}

void PdfDocument::enqueue(Pending item) {
  if (item.number > fixed_) ++next_;
  if (pool_.workers() == 0) {
    write_pending(item);
    return;
  }
  pending_.push_back(std::move(item));
  if (pending_.back().stream) pool_.submit(&pending_.back().job);
  write_ready(false);
}

void PdfDocument::write_ready(bool all) {
  const size_t most = kPendingPerWorker * pool_.workers();
  while (!pending_.empty()) {
    Pending& front = pending_.front();
    if (front.stream && !pool_.done(&front.job)) {
      if (!all && pending_.size() <= most) return;
      pool_.finish(&front.job);
    }
    Pending item = std::move(front);
    pending_.pop_front();
    write_pending(item);
  }
}

void PdfDocument::object(uint32_t number, std::string body) {
  Pending item;
  item.number = number;
  item.dict = std::move(body);
  enqueue(std::move(item));
}

void PdfDocument::stream_object(uint32_t number, std::string dict,
                                std::string data) {
  Pending item;
  item.number = number;
  item.dict = std::move(dict);
  item.job.data = std::move(data);
  item.stream = true;
  enqueue(std::move(item));
}

namespace {

// An entry of the table, its offset in ten digits. One entry for every
// object: digit by digit into place rather than through a string each.
void append_xref_entry(std::string* out, uint64_t offset) {
  char entry[] = "0000000000 00000 n \n";
  for (int i = 9; i >= 0; --i, offset /= 10)
    entry[i] = static_cast<char>('0' + offset % 10);
  out->append(entry, sizeof entry - 1);
}

}  // namespace

bool PdfDocument::finish(uint32_t root, uint32_t info, std::string* err) {
  write_ready(true);
  const uint64_t xref_at = out_.offset();
  // The table gives every offset in ten digits.
  if (xref_at > 9'999'999'999 && error_.empty())
    error_ = "the PDF is larger than its cross-reference table can address";
  std::string text = "xref\n0 ";
  append_int(&text, next_written_);
  text.append("\n0000000000 65535 f \n");
  for (uint32_t n = 1; n <= fixed_; ++n) {
    if (fixed_offsets_[n] == 0) {
      text.append("0000000000 00000 f \n");
    } else {
      append_xref_entry(&text, fixed_offsets_[n]);
    }
  }
  if (next_written_ > fixed_ + 1) {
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
  // The identifier is made from every byte before the table: the same
  // document gives the same one.
  std::string id;
  append_hex(&id, out_.crc(), 8);
  append_hex(&id, next_written_, 8);
  append_hex(&id, xref_at, 16);
  text.append("trailer\n<</Size ");
  append_int(&text, next_written_);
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
