// A test program with the real Windows start-up: in place of the command it
// prints every word of the argument list it receives, each as its length, a
// colon, its bytes and a line feed, so that empty words and blanks show.
//
// When the variable VELLIX_FAIL_NEW_ABOVE holds a number, every allocation
// through operator new larger than that many bytes fails, as on a host out
// of memory.
#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>

#include "startup.h"

namespace {

size_t allocation_limit() {
  char value[32];
  DWORD n =
      GetEnvironmentVariableA("VELLIX_FAIL_NEW_ABOVE", value, sizeof value);
  if (n == 0 || n >= sizeof value) return static_cast<size_t>(-1);
  return std::strtoull(value, nullptr, 10);
}

int print_words(const vellix::ArgumentList& args, vellix::Host& host) {
  std::string text;
  for (const vellix::Argument& word : args) {
    text += std::to_string(word.text.size()) + ":" + word.text + "\n";
  }
  std::string err;
  return host.out.write(text.data(), text.size(), &err) ? 0 : 1;
}

}  // namespace

void* operator new(size_t size) {
  if (size > allocation_limit()) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  return vellix::startup(argc, argv, print_words);
}
