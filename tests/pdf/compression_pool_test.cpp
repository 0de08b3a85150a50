#include "pdf/compression_pool.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <deque>
#include <string>

#include "support/pdf_sheet_text.h"

namespace vellix {
namespace {

TEST(CompressionPoolTest, WorkersOnlyWhereAnotherCoreCanRunThem) {
  const struct {
    unsigned cores;
    unsigned workers;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {15, 3}, {256, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(CompressionPool::workers_for_cores(c.cores), c.workers)
        << c.cores;
  }
}

// Stream i of a run: each different, some larger than zlib's window.
std::string stream_text(int i) {
  std::string text;
  for (int k = 0; k <= i * 37; ++k) text += "row " + std::to_string(k) + " ";
  return text;
}

uint32_t zlib_crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uInt>(bytes.size())));
}

TEST(CompressionPoolTest, EveryThreadGivesTheSameBytesAndRecordsTheirSum) {
  // Each job ends up compressed, by a worker or by the caller while it
  // waits, or, with no workers, by the caller alone; whoever did it, the
  // bytes inflate back to the stream and its sum is that of those bytes.
  for (unsigned workers : {0u, 1u, 3u}) {
    CompressionPool pool(1, workers);
    std::deque<StreamJob> jobs;
    for (int i = 0; i < 60; ++i) {
      jobs.emplace_back().data = stream_text(i);
      if (workers > 0) pool.submit(&jobs.back());
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
      StreamJob& job = jobs[i];
      std::string err;
      if (workers == 0) {
        EXPECT_TRUE(pool.compress_here(&job, &err)) << err;
      } else {
        pool.finish(&job);
        EXPECT_TRUE(pool.done(&job));
      }
      ASSERT_TRUE(job.compressed) << workers << " workers, job " << i;
      EXPECT_EQ(testing::inflated(job.data), stream_text(static_cast<int>(i)))
          << workers << " workers, job " << i;
      EXPECT_EQ(job.crc, zlib_crc(job.data))
          << workers << " workers, job " << i;
    }
  }
}

}  // namespace
}  // namespace vellix
