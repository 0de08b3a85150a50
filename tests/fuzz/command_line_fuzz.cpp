// Any command-line text through the whole command: split, expanded over an
// in-memory directory, then run on in-memory files. The expansion must agree
// with the expansion steps done here by hand, both as the text is split here
// and as a shell would hand the same words over, and the run must end with
// status 0 or 1, well-formed text streams, and a long option's answer only
// where the user typed one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/expand_wildcards.h"
#include "cmdline/received_arguments.h"
#include "cmdline/split_command_line.h"
#include "command/driver.h"
#include "fuzz/fuzz_check.h"
#include "support/memory_directory.h"
#include "support/memory_host.h"
#include "support/usage_text.h"

namespace vellix::fuzz {
namespace {

using testing::MemoryDirectory;
using testing::Report;

// The directory every search looks at, in the order the search reports it.
MemoryDirectory directory() {
  return MemoryDirectory({"B.C", ".", "A.C", "..", "sub", "a.c", "_A.C", "Z.C",
                          "-60", "%s", "--help", "--version", "x*"},
                         Report::kMatchingNames);
}

// The two ways of naming files, written out here: which characters
// separate, whether a match keeps the word through its last separator or
// through the separator met first going back from the first wildcard, and
// whether a word may open with the system's `\\?\` or `\\.\`.
struct Naming {
  PathRules rules;
  std::string separators;
  bool through_last_separator;
  bool device_prefix;
};
const Naming kDos{kDosPathRules, "/\\:", false, true};
const Naming kPosix{kPosixPathRules, "/", true, false};

// 4 when `text` opens with `\\?\` or `\\.\` (either slash) and `naming`
// knows them, else 0.
size_t system_prefix(const std::string& text, const Naming& naming) {
  if (!naming.device_prefix || text.size() < 4) return 0;
  const std::string slashes = "/\\";
  if (slashes.find(text[0]) == std::string::npos ||
      slashes.find(text[1]) == std::string::npos ||
      slashes.find(text[3]) == std::string::npos)
    return 0;
  return text[2] == '?' || text[2] == '.' ? 4 : 0;
}

bool unsigned_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
      });
}

// What every match keeps of the pattern `text` in front of the name found:
// the text through its last separator, of all of it or only of the part
// before the first wildcard as `naming` says, and at least its system
// prefix of `skip` characters. Nothing when that separator is a colon
// other than a drive's, the second character after the prefix: the word is
// then no pattern.
std::optional<std::string> kept_prefix(const std::string& text, size_t wildcard,
                                       size_t skip, const Naming& naming) {
  const std::string head =
      naming.through_last_separator ? text : text.substr(0, wildcard);
  const size_t last = head.find_last_of(naming.separators);
  if (last == std::string::npos || last < skip) return text.substr(0, skip);
  if (head[last] == ':' && last != skip + 1) return std::nullopt;
  return head.substr(0, last + 1);
}

// The expansion steps, one word at a time. With `received` (words a shell
// handed over), word 0 and every word that names an entry are kept.
ArgumentList reference_expand(const std::vector<ArgWord>& words,
                              const Naming& naming, bool received) {
  MemoryDirectory search = directory();
  ArgumentList out;
  auto keep = [&out](const std::string& text) { out.push_back({text, false}); };
  for (size_t w = 0; w < words.size(); ++w) {
    const std::string& text = words[w].text;
    const size_t skip = system_prefix(text, naming);
    size_t wildcard = text.find_first_of("*?", skip);
    bool names_entry = std::find(search.names.begin(), search.names.end(),
                                 text) != search.names.end();
    if (words[w].quoted || wildcard == std::string::npos ||
        (received && (w == 0 || names_entry))) {
      keep(text);
      continue;
    }
    std::optional<std::string> prefix =
        kept_prefix(text, wildcard, skip, naming);
    if (!prefix) {
      keep(text);
      continue;
    }
    std::vector<std::string> matches;
    for (auto name = search.next_directory_entry(text); name;
         name = search.next_directory_entry(std::nullopt)) {
      if (*name != "." && *name != "..") matches.push_back(*prefix + *name);
    }
    if (matches.empty()) {
      keep(text);
      continue;
    }
    std::sort(matches.begin(), matches.end(), unsigned_less);
    for (const std::string& match : matches) out.push_back({match, true});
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

// True when the user typed "--help" or "--version" after the program name.
bool long_option_typed(const ArgumentList& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (!args[i].found &&
        (args[i].text == "--help" || args[i].text == "--version")) {
      return true;
    }
  }
  return false;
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
  check(long_option_typed(args) ||
            run.out.bytes.find(testing::kVersionLine) == std::string::npos,
        "a name found for a pattern acted as a long option");
}

// The words handed over as a shell would, in an argument vector.
ArgumentList as_received(const std::vector<ArgWord>& words) {
  std::vector<const char*> argv;
  for (const ArgWord& word : words) argv.push_back(word.text.c_str());
  int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  MemoryDirectory search = directory();
  return expand_received_arguments(argc, argv.data(), "vellix", search);
}

}  // namespace

void fuzz_one(const uint8_t* data, size_t size) {
  if (size > 4096) return;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ArgWord> words = split_command_line("vellix", text);
  for (const Naming* naming : {&kDos, &kPosix}) {
    MemoryDirectory search = directory();
    ArgumentList args = expand_wildcards(words, naming->rules, search);
    ArgumentList expected = reference_expand(words, *naming, false);
    check(args == expected, "the expansion differs from its steps");
    run_listing(args);
  }

  // The same words as a shell hands them over: no quotes left.
  std::vector<ArgWord> shell_words;
  for (const ArgWord& word : words) shell_words.push_back({word.text, false});
  ArgumentList args = as_received(shell_words);
  ArgumentList expected = reference_expand(shell_words, kPosix, true);
  check(args == expected,
        "the received words' expansion differs from its steps");
  run_listing(args);
}

}  // namespace vellix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellix::fuzz::fuzz_one(data, size);
  return 0;
}
