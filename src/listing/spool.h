// The copy of an input that can be read only once (a pipe, a FIFO, a
// socket, a terminal), kept while the counting pass reads it so that the
// listing pass prints the bytes that were counted. The copy goes to a
// temporary file from the host; what the file cannot take (no file, a full
// disk, a size limit) goes to memory; only when memory fails too is the
// copy cut short, and it says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/files.h"

namespace vellix {

/// The copy of one once-only input: appended to while it is counted, then
/// read back once from its first byte.
class Spool : public ByteSource {
 public:
  /// No limit on the bytes kept in memory but what the system gives.
  static constexpr uint64_t kNoMemoryLimit = UINT64_MAX;

  /// Starts an empty copy in a temporary file from `fs`, or in memory when
  /// none can be made; at most `memory_limit` bytes are kept in memory.
  explicit Spool(FileSystem& fs, uint64_t memory_limit = kNoMemoryLimit);
  ~Spool() override;
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  /// Appends `n` bytes: to the file while it takes them, then to memory.
  /// Once bytes fit in neither, the copy is cut short there and nothing
  /// more is kept.
  void append(const char* data, size_t n);
  /// True once the copy lacks bytes that were appended.
  bool cut_short() const { return cut_short_; }
  /// The message for a copy of `name` that is cut short: it names the
  /// temporary folder and why the file could not keep the bytes.
  std::string cut_short_message(std::string_view name) const;

  /// Reads the copy from its first byte: the part in the file, then the
  /// part in memory. False with `*err` when the file cannot be read back.
  bool read(char* buf, size_t cap, size_t* got, std::string* err) override;
  /// The message for a copy of `name` that could not be read back for
  /// `reason`.
  std::string read_back_message(std::string_view name,
                                std::string_view reason) const;

 private:
  struct Block;
  bool append_to_memory(const char* data, size_t n);

  std::unique_ptr<TempFile> file_;
  std::string folder_;       // where the file is, or was to be made
  std::string file_error_;   // why the file takes no more, once it does not
  uint64_t file_bytes_ = 0;  // bytes the file holds, all before memory's
  uint64_t memory_limit_;
  uint64_t memory_bytes_ = 0;
  std::unique_ptr<Block> first_;
  Block* last_ = nullptr;
  bool cut_short_ = false;

  bool reading_ = false;
  uint64_t file_read_ = 0;
  Block* read_block_ = nullptr;
  size_t read_pos_ = 0;
};

/// Reads an input and appends every byte read to a spool.
class SpoolingReader : public ByteSource {
 public:
  /// Reads from `in`, copying into `copy`; both must outlive this.
  SpoolingReader(ByteSource& in, Spool& copy) : in_(in), copy_(copy) {}
  /// Reads from the input as it would, and appends what came to the copy.
  bool read(char* buf, size_t cap, size_t* got, std::string* err) override;

 private:
  ByteSource& in_;
  Spool& copy_;
};

}  // namespace vellix
