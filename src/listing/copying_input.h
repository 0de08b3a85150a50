// An input that keeps a copy of what is read from it, for inputs that can
// be read only once.
#pragma once

#include <cstddef>
#include <string>

#include "host/host.h"

namespace vellix {

/// Reads from an input and appends every byte read to a spool. A failure to
/// append is remembered, and nothing more is appended after it; reading
/// goes on.
class CopyingInput : public InputFile {
 public:
  /// Reads from `in`, copying into `copy`; both must outlive this.
  CopyingInput(InputFile& in, SpoolFile& copy) : in_(in), copy_(copy) {}

  /// Reads from the input as it would, and appends what came to the copy.
  bool read(char* buf, size_t cap, size_t* got, std::string* err) override;
  /// The input's facts.
  FileFacts facts() const override { return in_.facts(); }

  /// True when appending to the copy failed; `copy_error()` gives the reason.
  bool copy_failed() const { return copy_failed_; }
  const std::string& copy_error() const { return copy_error_; }

 private:
  InputFile& in_;
  SpoolFile& copy_;
  bool copy_failed_ = false;
  std::string copy_error_;
};

}  // namespace vellix
