// Any command-line text through the whole command: split, expanded over an
// in-memory directory, then run on in-memory files. The expansion must agree
// with the expansion steps done here by hand, and the run must end with
// status 0 or 1 and well-formed text streams.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/expand_wildcards.h"
#include "cmdline/split_command_line.h"
#include "cmdline/wildcard_match.h"
#include "fuzz/fuzz_check.h"
#include "listing/driver.h"
#include "support/memory_host.h"

namespace vellix::fuzz {
namespace {

// The directory every search looks at, in the order the search reports it.
const char* const kDirectory[] = {"B.C", ".",    "A.C", "..",  "sub",
                                  "a.c", "_A.C", "Z.C", "-60", "%s"};

// Reports the names that match the pattern's part after its last separator,
// whatever the directory part says.
class FakeSearch : public DirectorySearch {
 public:
  explicit FakeSearch(const PathRules& rules) : rules_(rules) {}

  std::optional<std::string> next_directory_entry(
      std::optional<std::string_view> pattern) override {
    if (pattern) {
      last_ = std::string(pattern->substr(last_part(*pattern)));
      next_ = 0;
    }
    while (next_ < std::size(kDirectory)) {
      std::string_view name = kDirectory[next_++];
      if (wildcard_match(last_, name)) return std::string(name);
    }
    return std::nullopt;
  }

  size_t last_part(std::string_view pattern) const {
    for (size_t i = pattern.size(); i-- > 0;) {
      if (is_separator(pattern[i])) return i + 1;
    }
    return 0;
  }

  bool is_separator(char c) const {
    return c == '/' || (rules_.backslash_separates && c == '\\') ||
           (rules_.drive_colon && c == ':');
  }

 private:
  PathRules rules_;
  std::string last_;
  size_t next_ = 0;
};

// The expansion steps, one word at a time.
ArgumentList reference_expand(const std::vector<ArgWord>& words,
                              const PathRules& rules) {
  FakeSearch search(rules);
  ArgumentList out;
  for (const ArgWord& word : words) {
    const std::string& text = word.text;
    size_t wildcard = text.find_first_of("*?");
    if (word.quoted || wildcard == std::string::npos) {
      out.push_back(text);
      continue;
    }
    std::optional<size_t> separator;
    for (size_t i = wildcard + 1; i-- > 0;) {
      if (search.is_separator(text[i])) {
        separator = i;
        break;
      }
    }
    if (separator && text[*separator] == ':' && *separator != 1) {
      out.push_back(text);
      continue;
    }
    std::string prefix = separator ? text.substr(0, *separator + 1) : "";
    std::vector<std::string> matches;
    for (auto name = search.next_directory_entry(text); name;
         name = search.next_directory_entry(std::nullopt)) {
      if (*name != "." && *name != "..") matches.push_back(prefix + *name);
    }
    if (matches.empty()) {
      out.push_back(text);
      continue;
    }
    std::sort(matches.begin(), matches.end(),
              [](const std::string& a, const std::string& b) {
                return std::lexicographical_compare(
                    a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                      return static_cast<unsigned char>(x) <
                             static_cast<unsigned char>(y);
                    });
              });
    out.insert(out.end(), matches.begin(), matches.end());
  }
  return out;
}

// True when every LF in `text` is written as CR LF.
bool lf_written_as_crlf(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

void run_listing(const ArgumentList& args) {
  testing::MemoryHost run;
  run.fs.add("A.C", "int a;\r\nint b;\n");
  run.fs.add("B.C", std::string(300, 'b') + "\n\x1a" + "gone");
  run.fs.add("a.c", "");
  run.fs.add("_A.C", "once only\n");
  run.fs.files["_A.C"].kind = FileKind::kPipe;
  run.fs.files["sub"].kind = FileKind::kDirectory;
  int status = vellix_main(args, run.host);
  check(status == 0 || status == 1, "exit status other than 0 or 1");
  check(status == 0 || run.out.bytes.empty(),
        "a failed run wrote to standard output");
  check(lf_written_as_crlf(run.out.bytes) && lf_written_as_crlf(run.err.bytes),
        "an LF written without its CR");
}

}  // namespace

void fuzz_one(const uint8_t* data, size_t size) {
  if (size > 4096) return;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ArgWord> words = split_command_line("vellix", text);
  for (const PathRules& rules : {kDosPathRules, kPosixPathRules}) {
    FakeSearch search(rules);
    ArgumentList args = expand_wildcards(words, rules, search);
    check(args == reference_expand(words, rules),
          "the expansion differs from its steps");
    run_listing(args);
  }
}

}  // namespace vellix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellix::fuzz::fuzz_one(data, size);
  return 0;
}
