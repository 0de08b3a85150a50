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
  std::string dir = (fs::temp_directory_path() / "vellix-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::string path = dir + "/papersize";
  struct Case {
    std::optional<std::string> file;  // nothing: PAPERCONF names no file
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"a4\n", "a4"},
      {"# the office's paper\nletter\n", "letter"},
      {std::nullopt, std::nullopt},
  };
  ScopedVariable papersize("PAPERSIZE", std::nullopt);
  ScopedVariable paperconf("PAPERCONF", path);
  for (const Case& c : cases) {
    fs::remove(path);
    if (c.file) std::ofstream(path, std::ios::binary) << *c.file;
    EXPECT_EQ(ProcessDefaults().paper_name(), c.name)
        << c.file.value_or("(no file)");
  }

  // The run's choice falls through to it when neither --paper nor
  // PAPERSIZE names a paper.
  std::ofstream(path, std::ios::binary) << "a4\n";
  testing::MapEnvironment env;
  std::string err;
  std::optional<PaperSize> paper = choose_paper(
      std::nullopt, env, [] { return ProcessDefaults().paper_name(); }, &err);
  ASSERT_TRUE(paper) << err;
  EXPECT_EQ(paper->width, paper_named("a4")->width);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vellix
