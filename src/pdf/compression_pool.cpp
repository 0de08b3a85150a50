#include "pdf/compression_pool.h"

#include <new>
#include <optional>
#include <system_error>

namespace vellix {

namespace {

constexpr unsigned kMostWorkers = 3;
constexpr size_t kJobsPerWake = 4;

// Compresses `job` with `deflater` through the room `packed`, and records
// the CRC-32 of what it gives, which the document's identifier needs: on a
// worker, it is worked out there rather than on the writer's thread, where
// it took a twentieth of the time.
bool compress(Deflater& deflater, StreamJob* job, std::string* packed,
              std::string* err) {
  if (!deflater.compress(job->data, packed, err)) return false;
  job->data.swap(*packed);
  job->compressed = true;
  job->crc = crc32_of(job->data);
  return true;
}

}  // namespace

CompressionPool::CompressionPool(int level, unsigned workers)
    : level_(level), deflater_(level) {
  for (unsigned i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads, or none: the caller compresses
    }
  }
}

CompressionPool::~CompressionPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

unsigned CompressionPool::workers_for_cores(unsigned cores) {
  if (cores <= 1) return 0;
  return cores - 1 < kMostWorkers ? cores - 1 : kMostWorkers;
}

void CompressionPool::work() {
  std::optional<Deflater> deflater;
  std::string packed;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    ++idle_;
    work_ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;
    StreamJob* job = jobs_.front();
    jobs_.pop_front();
    lock.unlock();
    // Memory running out here cannot reach the start-up's handler, which
    // runs on the main thread; and a thread may lack memory that the main
    // thread still has (its own arena, its own zlib state). So a stream
    // this thread cannot compress is left as it is, for the writer to
    // compress, which gives the same bytes.
    try {
      if (!deflater) deflater.emplace(level_);
      std::string err;
      compress(*deflater, job, &packed, &err);
    } catch (const std::bad_alloc&) {
      packed.clear();
      packed.shrink_to_fit();
    }
    lock.lock();
    job->done = true;
    // Waking the caller costs a system call: only when it waits.
    if (caller_waiting_) work_done_.notify_one();
  }
}

void CompressionPool::submit(StreamJob* job) {
  std::lock_guard<std::mutex> lock(mutex_);
  job->done = false;
  jobs_.push_back(job);
  // Waking a worker costs a system call: one is woken for every few jobs,
  // and takes every job there is before it sleeps again.
  if (idle_ > 0 && jobs_.size() >= kJobsPerWake) work_ready_.notify_one();
}

bool CompressionPool::done(const StreamJob* job) {
  std::lock_guard<std::mutex> lock(mutex_);
  return job->done;
}

void CompressionPool::finish(StreamJob* job) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!job->done) {
    if (!jobs_.empty()) {
      // Rather than wait for the workers, the caller compresses the oldest
      // stream none has taken: on three cores, with two workers, the PDF
      // of /usr/include took 1.3 s rather than 1.6 s.
      StreamJob* next = jobs_.front();
      jobs_.pop_front();
      lock.unlock();
      std::string err;
      compress(deflater_, next, &packed_, &err);
      lock.lock();
      next->done = true;
      continue;
    }
    if (idle_ > 0) work_ready_.notify_all();
    caller_waiting_ = true;
    work_done_.wait(lock, [job] { return job->done; });
    caller_waiting_ = false;
  }
}

bool CompressionPool::compress_here(StreamJob* job, std::string* err) {
  return compress(deflater_, job, &packed_, err);
}

}  // namespace vellix
