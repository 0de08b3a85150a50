// The threads that compress a PDF's streams while the caller goes on
// laying out pages, and the caller's own share when it would otherwise wait
// for them. Every stream, whichever thread takes it, is compressed by one
// function that also records the CRC-32 of what it gives, so the bytes and
// the document's identifier are the same however many threads there are.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pdf/deflate.h"

namespace vellix {

/// A stream to compress, and what compressing it gave.
struct StreamJob {
  std::string data;  ///< the stream, compressed in place
  bool compressed = false;
  uint32_t crc = 0;  ///< of `data`, once compressed
  bool done = true;  ///< no worker has it, or one is done with it
};

/// Worker threads compressing streams with zlib at one level.
class CompressionPool {
 public:
  /// Starts up to `workers` threads (fewer where the system gives fewer).
  CompressionPool(int level, unsigned workers);
  /// Lets the workers finish the jobs they were given, and ends them.
  ~CompressionPool();
  CompressionPool(const CompressionPool&) = delete;
  CompressionPool& operator=(const CompressionPool&) = delete;

  /// Worker threads worth starting for a process that may run on `cores`
  /// processor cores: none on one, where they would only take turns with
  /// the thread that feeds them.
  static unsigned workers_for_cores(unsigned cores);

  /// The threads running.
  size_t workers() const { return workers_.size(); }
  /// Hands `job` to the workers; it stays where it is until done(), and
  /// is left as it was when no thread had the memory to compress it.
  void submit(StreamJob* job);
  /// True once `job` is done.
  bool done(const StreamJob* job);
  /// Returns once `job` is done, compressing on this thread the jobs no
  /// worker has taken yet, oldest first.
  void finish(StreamJob* job);
  /// Compresses `job` on this thread, where a lack of memory throws
  /// std::bad_alloc; false with `*err` for any other failure of zlib's.
  bool compress_here(StreamJob* job, std::string* err);

 private:
  void work();

  int level_;
  Deflater deflater_;   // the calling thread's
  std::string packed_;  // its room for a compressed stream, kept

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable work_done_;
  std::deque<StreamJob*> jobs_;  // waiting for a worker
  bool stopping_ = false;
  unsigned idle_ = 0;            // workers waiting for a job
  bool caller_waiting_ = false;  // the caller waits in finish()
  std::vector<std::thread> workers_;
};

}  // namespace vellix
