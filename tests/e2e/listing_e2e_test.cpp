#include <gtest/gtest.h>

#include "e2e/run_binary.h"

namespace vellix::e2e {
namespace {

TEST(ListingE2E, Placeholder) {
  RunResult r = run_vellix({});
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace vellix::e2e
