// A spool kept in memory, for when no scratch file can be made.
#pragma once

#include <cstring>
#include <string>

#include "host/host.h"

namespace vellix {

/// A SpoolFile that holds its bytes in a string.
class MemorySpool : public SpoolFile {
 public:
  bool append(const char* data, size_t n, std::string*) override {
    bytes_.append(data, n);
    return true;
  }
  bool rewind(std::string*) override {
    pos_ = 0;
    return true;
  }
  bool read(char* buf, size_t cap, size_t* got, std::string*) override {
    size_t n = bytes_.size() - pos_;
    if (n > cap) n = cap;
    std::memcpy(buf, bytes_.data() + pos_, n);
    pos_ += n;
    *got = n;
    return true;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace vellix
