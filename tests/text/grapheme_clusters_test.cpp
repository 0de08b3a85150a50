#include "text/grapheme_clusters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vellix {
namespace {

// Unicode's own test of the rules: every line a sequence of code points
// with ÷ where a cluster begins and × where it goes on.
TEST(GraphemeClustersTest, BreaksAsUnicodesOwnTestSays) {
  std::ifstream in("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
  ASSERT_TRUE(in) << "needs Debian's unicode-data";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string word;
    std::vector<char32_t> text;
    std::vector<bool> starts;
    bool breaks = false;
    while (words >> word) {
      if (word == "\xc3\xb7") {  // ÷
        breaks = true;
      } else if (word == "\xc3\x97") {  // ×
        breaks = false;
      } else {
        text.push_back(static_cast<char32_t>(std::stoul(word, nullptr, 16)));
        starts.push_back(breaks);
      }
    }
    ClusterBreaker breaker;
    for (size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(breaker.starts_cluster(text[i]), starts[i])
          << line << " at " << i;
    }
    ++checked;
  }
  EXPECT_GT(checked, 600);
}

TEST(GraphemeClustersTest, PlainRunJoinsOnlyAPrependedMark) {
  ClusterBreaker breaker;
  EXPECT_FALSE(breaker.plain_run());  // the first character begins one
  EXPECT_TRUE(breaker.starts_cluster(0x1F1E6));
  EXPECT_FALSE(breaker.plain_run());
  // A regional indicator after the run begins a flag of its own.
  EXPECT_TRUE(breaker.starts_cluster(0x1F1E6));
  EXPECT_FALSE(breaker.starts_cluster(0x1F1E8));
  EXPECT_TRUE(breaker.starts_cluster(0x0600));  // ARABIC NUMBER SIGN
  EXPECT_TRUE(breaker.plain_run());
  EXPECT_FALSE(breaker.starts_cluster(0x0301));
  breaker.reset();
  EXPECT_TRUE(breaker.starts_cluster(0x0301));
}

}  // namespace
}  // namespace vellix
