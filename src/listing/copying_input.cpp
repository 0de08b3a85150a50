#include "listing/copying_input.h"

namespace vellix {

bool CopyingInput::read(char* buf, size_t cap, size_t* got, std::string* err) {
  bool ok = in_.read(buf, cap, got, err);
  // Bytes that came with a failing read are not text (the reader drops
  // them), so they are not copied either.
  if (ok && *got > 0 && !copy_failed_ &&
      !copy_.append(buf, *got, &copy_error_)) {
    copy_failed_ = true;
  }
  return ok;
}

}  // namespace vellix
