// vellix_launch APPLICATION HEXTEXT [FOLDER]: starts APPLICATION ("-": the
// one the command line names) with the command-line text whose bytes HEXTEXT
// spells in hexadecimal, in FOLDER, on this program's standard handles, and
// ends with its exit code. The hexadecimal form carries any text, quotes and
// blanks included, unchanged through a shell and wine.
#include <cstdio>
#include <string>

#include "win32/launch.h"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool from_hex(const std::string& hex, std::string* text) {
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = hex_digit(hex[i]);
    int low = hex_digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    text->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  vellix::win32_testing::LaunchOptions options;
  if ((argc != 3 && argc != 4) || !from_hex(argv[2], &options.command_line)) {
    std::fprintf(stderr, "usage: vellix_launch APPLICATION HEXTEXT [FOLDER]\n");
    return 125;
  }
  if (std::string(argv[1]) != "-") options.application = argv[1];
  if (argc == 4) options.folder = argv[3];
  std::string error;
  long status = vellix::win32_testing::launch_inheriting(options, &error);
  if (status < 0) {
    std::fprintf(stderr, "vellix_launch: %s\n", error.c_str());
    return 126;
  }
  return static_cast<int>(status);
}
