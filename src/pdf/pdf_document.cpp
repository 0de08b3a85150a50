#include "pdf/pdf_document.h"

#include <zlib.h>

#include <new>
#include <optional>

#include "pdf/pdf_syntax.h"

namespace vellix {

namespace {

constexpr unsigned kMostWorkers = 3;
// Objects held back at most for each worker, which bounds the memory.
constexpr size_t kPendingPerWorker = 16;
constexpr size_t kJobsPerWake = 4;

uint32_t stream_crc(std::string_view data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uInt>(data.size())));
}

}  // namespace

PdfDocument::PdfDocument(PdfOutput& out, uint32_t fixed, int compression_level,
                         unsigned workers)
    : out_(out),
      fixed_(fixed),
      fixed_offsets_(fixed + 1, 0),
      next_(fixed + 1),
      next_written_(fixed + 1),
      level_(compression_level),
      deflater_(compression_level) {
  // The binary comment marks the file as holding 8-bit data.
  out_.write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  for (unsigned i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads, or none: the caller compresses
    }
  }
}

PdfDocument::~PdfDocument() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

unsigned PdfDocument::workers_for_cores(unsigned cores) {
  if (cores <= 1) return 0;
  return cores - 1 < kMostWorkers ? cores - 1 : kMostWorkers;
}

void PdfDocument::work() {
  std::optional<Deflater> deflater;
  std::string packed;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    ++idle_;
    work_ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;
    Pending* item = jobs_.front();
    jobs_.pop_front();
    lock.unlock();
    // Memory running out here cannot reach the start-up's handler, which
    // runs on the main thread; and a thread may lack memory that the main
    // thread still has (its own arena, its own zlib state). So a stream
    // this thread cannot compress is left as it is, for the writer to
    // compress, which gives the same bytes.
    bool compressed = false;
    try {
      if (!deflater) deflater.emplace(level_);
      std::string err;
      compressed = deflater->compress(item->data, &packed, &err);
    } catch (const std::bad_alloc&) {
      packed.clear();
      packed.shrink_to_fit();
    }
    // The document's identifier is the CRC-32 of all its bytes: the
    // stream's share is worked out here rather than on the writer's
    // thread, where it took a twentieth of the time.
    uint32_t crc = 0;
    if (compressed) crc = stream_crc(packed);
    lock.lock();
    if (compressed) item->data.swap(packed);
    item->compressed = compressed;
    item->crc_known = compressed;
    item->crc = crc;
    item->done = true;
    // Waking the writer costs a system call: only when it waits.
    if (writer_waiting_) work_done_.notify_one();
  }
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
  if (item.stream && !item.compressed) {
    // Not compressed yet, or not by a worker that lacked the memory: here,
    // where a lack of memory ends the run with its message.
    std::string packed, err;
    if (deflater_.compress(item.data, &packed, &err)) {
      item.data.swap(packed);
      item.compressed = true;
    } else if (error_.empty()) {
      error_ = err;
    }
  }
  write_head(item.number);
  if (!item.stream) {
    out_.write(item.dict);
    out_.write("endobj\n");
    return;
  }
  std::string dict = "<<";
  dict.append(item.dict);
  if (item.compressed) dict.append("/Filter/FlateDecode");
  dict.append("/Length ");
  append_int(&dict, static_cast<int64_t>(item.data.size()));
  dict.append(">>\nstream\n");
  out_.write(dict);
  if (item.crc_known) {
    out_.write(item.data, item.crc);
  } else {
    out_.write(item.data);
  }
  out_.write("\nendstream\nendobj\n");
}

void PdfDocument::enqueue(Pending item) {
  if (item.number > fixed_) ++next_;
  if (workers_.empty()) {
    write_pending(item);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    item.done = !item.stream;
    pending_.push_back(std::move(item));
    if (!pending_.back().done) {
      jobs_.push_back(&pending_.back());
      // Waking a worker costs a system call: one is woken for every few
      // jobs, and takes every job there is before it sleeps again.
      if (idle_ > 0 && jobs_.size() >= kJobsPerWake) work_ready_.notify_one();
    }
  }
  write_ready(false);
}

void PdfDocument::write_ready(bool all) {
  std::unique_lock<std::mutex> lock(mutex_);
  const size_t most = kPendingPerWorker * workers_.size();
  while (!pending_.empty()) {
    if (!pending_.front().done) {
      if (!all && pending_.size() <= most) return;
      if (!jobs_.empty()) {
        // Rather than wait for the workers, the writer compresses the
        // oldest stream none has taken: on three cores, with two workers,
        // the PDF of /usr/include took 1.3 s rather than 1.6 s.
        Pending* item = jobs_.front();
        jobs_.pop_front();
        lock.unlock();
        std::string err;
        const bool compressed = deflater_.compress(item->data, &packed_, &err);
        lock.lock();
        if (compressed) item->data.swap(packed_);
        item->compressed = compressed;
        item->done = true;
        continue;
      }
      if (idle_ > 0) work_ready_.notify_all();
      writer_waiting_ = true;
      work_done_.wait(lock, [this] { return pending_.front().done; });
      writer_waiting_ = false;
    }
    Pending item = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    write_pending(item);
    lock.lock();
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
  item.data = std::move(data);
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
