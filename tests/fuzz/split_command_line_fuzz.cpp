// Splitting any command-line text: the words, written back with the
// quoting rules and split again, come out the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/split_command_line.h"
#include "fuzz/fuzz_check.h"

namespace vellix::fuzz {
namespace {

// Writes `word` so that splitting gives it back: a backslash run is doubled
// where a double quote follows it (one in the word, or the closing one of a
// quoted word), and each double quote of the word is escaped.
std::string quote_word(const ArgWord& word) {
  std::string out = word.quoted ? "\"" : "";
  size_t run = 0;
  for (char c : word.text) {
    if (c == '\\') {
      ++run;
      continue;
    }
    if (c == '"') {
      out.append(2 * run, '\\').append("\\\"");
    } else {
      out.append(run, '\\').push_back(c);
    }
    run = 0;
  }
  if (word.quoted) {
    out.append(2 * run, '\\').push_back('"');
  } else {
    out.append(run, '\\');
  }
  return out;
}

}  // namespace

void fuzz_one(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view name = "vellix";
  std::vector<ArgWord> words = split_command_line(name, text);
  check(!words.empty() && words[0].text == name && !words[0].quoted,
        "word 0 is not the name as given");

  std::string joined;
  for (size_t i = 1; i < words.size(); ++i) {
    const ArgWord& word = words[i];
    check(word.quoted || !word.text.empty(), "an empty word without quotes");
    check(word.quoted || word.text.find_first_of(" \t") == std::string::npos,
          "a blank in a word without quotes");
    if (i > 1) joined.push_back(' ');
    joined += quote_word(word);
  }
  check(split_command_line(name, joined) == words,
        "the words written back split differently");
}

}  // namespace vellix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellix::fuzz::fuzz_one(data, size);
  return 0;
}
