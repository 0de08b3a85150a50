// The system's default paper through the real libpaper, pointed by
// PAPERCONF at a papersize file of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/host.h"
#include "pdf/paper.h"
#include "support/memory_host.h"
#include "support/temp_dir.h"

namespace vellix {
namespace {

namespace fs = std::filesystem;

// Sets or unsets a variable of the process for one test and puts it back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value)
      : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PosixPaperTest, ReadsThePapersizeFileThatPaperconfNames) {
  const testing::TempDir temp;
  const std::string& dir = temp.path();
  const std::string path = dir + "/papersize";
  struct Case {
    std::optional<std::string> file;  // nothing: PAPERCONF names no file
    std::optional<std::string> name;
    std::string error;  // empty: read
  };
  const std::string why = "; --paper=NAME overrides it";
  const Case cases[] = {
      {"a4\n", "a4", ""},
      {"# the office's paper\nletter\n", "letter", ""},
      {std::nullopt, std::nullopt, ""},
      // libpaper reads such files to their first word, however long.
      {std::string(64 * 1024 - 3, ' ') + "a4\n", "a4", ""},
      {std::string(64 * 1024, ' ') + "a4\n", std::nullopt,
       "the papersize file '" + path +
           "' (named by PAPERCONF) is too large (over 65536 bytes)" + why},
  };
  ScopedVariable papersize("PAPERSIZE", std::nullopt);
  ScopedVariable paperconf("PAPERCONF", path);
  for (const Case& c : cases) {
    const std::string what = c.file.value_or("(no file)").substr(0, 40);
    fs::remove(path);
    if (c.file) std::ofstream(path, std::ios::binary) << *c.file;
    std::optional<std::string> name = "unset";
    std::string err;
    EXPECT_EQ(ProcessHost().host().system.paper_name(&name, &err),
              c.error.empty())
        << what;
    EXPECT_EQ(err, c.error) << what;
    if (c.error.empty()) {
      EXPECT_EQ(name, c.name) << what;
    }
  }

  // The run's choice falls through to it when neither --paper nor
  // PAPERSIZE names a paper.
  std::ofstream(path, std::ios::binary) << "a4\n";
  testing::MapEnvironment env;
  std::string err;
  std::optional<PaperSize> paper = choose_paper(
      std::nullopt, env,
      [](std::optional<std::string>* name, std::string* why) {
        return ProcessHost().host().system.paper_name(name, why);
      },
      &err);
  ASSERT_TRUE(paper) << err;
  EXPECT_EQ(paper->width, paper_named("a4")->width);
}

}  // namespace
}  // namespace vellix
