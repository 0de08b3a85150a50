#include "cmdline/received_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellix {
namespace {

class OneNameSearch : public DirectorySearch {
 public:
  std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) override {
    if (pattern) {
      patterns.emplace_back(*pattern);
      given_ = false;
    }
    if (given_) return std::nullopt;
    given_ = true;
    return "A.C";
  }
  std::vector<std::string> patterns;

 private:
  bool given_ = true;
};

TEST(ExpandReceivedArguments, WordZeroIsNeverAPattern) {
  const char* argv[] = {"/bin/v*", "src/*.c", "-60", "a\\*", nullptr};
  OneNameSearch search;
  EXPECT_EQ(expand_received_arguments(4, argv, "/usr/bin/vellix", search),
            (ArgumentList{"/bin/v*", "src/A.C", "-60", "A.C"}));
  EXPECT_EQ(search.patterns, (std::vector<std::string>{"src/*.c", "a\\*"}));
}

TEST(ExpandReceivedArguments, MissingNameIsTheProgramFile) {
  const char* no_words[] = {nullptr};
  OneNameSearch search;
  EXPECT_EQ(expand_received_arguments(0, no_words, "/usr/bin/vellix", search),
            (ArgumentList{"/usr/bin/vellix"}));

  const char* empty_name[] = {"", "a.c", nullptr};
  EXPECT_EQ(expand_received_arguments(2, empty_name, "/usr/bin/vellix", search),
            (ArgumentList{"/usr/bin/vellix", "a.c"}));
  EXPECT_TRUE(search.patterns.empty());
}

}  // namespace
}  // namespace vellix
