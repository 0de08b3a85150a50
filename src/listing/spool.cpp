#include "listing/spool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vellix {

// Memory is taken a block at a time and never moved: a copy that grows
// into gigabytes needs no second buffer to grow into, and a block that
// cannot be had is a plain null, not an exception.
struct Spool::Block {
  static constexpr size_t kSize = size_t{1} << 20;
  std::unique_ptr<Block> next;
  size_t used = 0;
  char bytes[kSize];
};

Spool::Spool(FileSystem& fs, uint64_t memory_limit)
    : memory_limit_(memory_limit) {
  std::string err;
  file_ = fs.make_temp_file(&folder_, &err);
  if (!file_) file_error_ = err.empty() ? "no temporary file" : err;
}

Spool::~Spool() {
  // One block at a time: a long chain freed by its own destructors would
  // recurse once per block.
  while (first_) first_ = std::move(first_->next);
}

void Spool::append(const char* data, size_t n) {
  if (cut_short_ || n == 0) return;
  if (file_ && file_error_.empty()) {
    if (file_->append(data, n, &file_error_)) {
      file_bytes_ += n;
      return;
    }
    // Part of these bytes may be in the file; the copy reads only the
    // first file_bytes_ of it, so all of them go to memory.
    if (file_error_.empty()) file_error_ = "write failed";
  }
  if (!append_to_memory(data, n)) cut_short_ = true;
}

bool Spool::append_to_memory(const char* data, size_t n) {
  while (n > 0) {
    if (last_ == nullptr || last_->used == Block::kSize) {
      if (memory_bytes_ >= memory_limit_) return false;
      std::unique_ptr<Block> block(new (std::nothrow) Block);
      if (!block) return false;
      Block* added = block.get();
      if (last_ == nullptr) {
        first_ = std::move(block);
      } else {
        last_->next = std::move(block);
      }
      last_ = added;
    }
    size_t take = std::min(n, Block::kSize - last_->used);
    if (memory_limit_ - memory_bytes_ < take) {
      take = static_cast<size_t>(memory_limit_ - memory_bytes_);
    }
    if (take == 0) return false;
    std::memcpy(last_->bytes + last_->used, data, take);
    last_->used += take;
    memory_bytes_ += take;
    data += take;
    n -= take;
  }
  return true;
}

std::string Spool::cut_short_message(std::string_view name) const {
  std::string message = "cannot keep a whole copy of ";
  message.append(name).append(" in ");
  message.append(folder_.empty() ? "the temporary folder" : folder_);
  message.append(" (").append(file_error_);
  message.append(") or in memory; its listing is cut short");
  return message;
}

bool Spool::read(char* buf, size_t cap, size_t* got, std::string* err) {
  *got = 0;
  if (!reading_) {
    reading_ = true;
    read_block_ = first_.get();
    if (file_ && file_bytes_ > 0 && !file_->rewind(err)) return false;
  }
  if (file_read_ < file_bytes_) {
    uint64_t left = file_bytes_ - file_read_;
    size_t want = left < cap ? static_cast<size_t>(left) : cap;
    if (!file_->read(buf, want, got, err)) return false;
    if (*got == 0) {
      *err = "the copy is shorter than what was written to it";
      return false;
    }
    file_read_ += *got;
    return true;
  }
  while (read_block_ != nullptr) {
    size_t left = read_block_->used - read_pos_;
    if (left > 0) {
      size_t n = std::min(cap, left);
      std::memcpy(buf, read_block_->bytes + read_pos_, n);
      read_pos_ += n;
      *got = n;
      return true;
    }
    read_block_ = read_block_->next.get();
    read_pos_ = 0;
  }
  return true;
}

std::string Spool::read_back_message(std::string_view name,
                                     std::string_view reason) const {
  std::string message = "cannot read back the copy of ";
  message.append(name).append(" from ").append(folder_);
  message.append(": ").append(reason);
  message.append("; its listing is cut short");
  return message;
}

bool SpoolingReader::read(char* buf, size_t cap, size_t* got,
                          std::string* err) {
  bool ok = in_.read(buf, cap, got, err);
  // Bytes that came with a failing read are not text (the reader drops
  // them), so they are not copied either.
  if (ok) copy_.append(buf, *got);
  return ok;
}

}  // namespace vellix
