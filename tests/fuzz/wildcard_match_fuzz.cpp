// The wildcard matcher against a plain recursive matcher. The first byte
// gives the pattern's length and, in its top bit, whether the bytes are
// taken as they are or mapped onto a small alphabet where matches are common.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/wildcard_match.h"
#include "fuzz/fuzz_check.h"

namespace vellix::fuzz {
namespace {

// The rules case by case; `memo` keeps the answers per suffix pair so that
// runs of stars stay cheap.
class ReferenceMatcher {
 public:
  ReferenceMatcher(std::string_view pattern, std::string_view name)
      : pattern_(pattern),
        name_(name),
        memo_((pattern.size() + 1) * (name.size() + 1), kUnknown) {}

  bool matches() { return match(0, 0); }

 private:
  static constexpr char kUnknown = 2;

  bool match(size_t p, size_t n) {
    char& known = memo_[p * (name_.size() + 1) + n];
    if (known == kUnknown) known = decide(p, n) ? 1 : 0;
    return known == 1;
  }

  bool decide(size_t p, size_t n) {
    if (p == pattern_.size()) return n == name_.size();
    if (pattern_[p] == '*') {
      return match(p + 1, n) || (n < name_.size() && match(p, n + 1));
    }
    if (n == name_.size()) return false;
    if (pattern_[p] == '?' || pattern_[p] == name_[n])
      return match(p + 1, n + 1);
    return false;
  }

  std::string_view pattern_;
  std::string_view name_;
  std::vector<char> memo_;
};

}  // namespace

void fuzz_one(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 0x80) == 0) {
    static const char kAlphabet[] = {'a', 'b', '*', '?', 'a', 'b', '.', '*'};
    for (char& c : bytes) c = kAlphabet[static_cast<unsigned char>(c) % 8];
  }
  const size_t pattern_size = (data[0] & 0x7F) % (bytes.size() + 1);
  std::string_view pattern(bytes.data(), pattern_size);
  std::string_view name(bytes.data() + pattern_size,
                        bytes.size() - pattern_size);
  check(vellix::wildcard_match(pattern, name) ==
            ReferenceMatcher(pattern, name).matches(),
        "the matcher disagrees with the reference");
}

}  // namespace vellix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellix::fuzz::fuzz_one(data, size);
  return 0;
}
