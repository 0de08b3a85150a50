/*
 * Joins the parts of a message into one string before printing, so that a line reaches the stream
 * whole.
 */
#include "listing/diagnostics.h"

namespace vellix {

void Diagnostics::file_error(std::string_view name, std::string_view reason) {
  std::string line;
  // The 3 covers the colon, the space and the LF.
  line.reserve(name.size() + reason.size() + 3);
  line.append(name).append(": ").append(reason).push_back('\n');
  stream_.print(line);
}

void Diagnostics::program_error(std::string_view message) {
  std::string line = "Vellix: ";
  line.append(message).push_back('\n');
  stream_.print(line);
}

}  // namespace vellix
