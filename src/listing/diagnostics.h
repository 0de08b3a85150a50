// Everything the program says on standard error goes through here.
#pragma once

#include <string>
#include <string_view>

#include "host/files.h"
#include "listing/text_stream.h"

namespace vellix {

/// Writes messages to standard error, each at once in a single write.
/// A failure to write a message is ignored: there is nowhere to report it.
class Diagnostics {
 public:
  explicit Diagnostics(OutputSink& err)
      : stream_(err, StreamMode::kImmediate) {}

  /// Writes `text` as it is (its LFs as CR LF).
  void write(std::string_view text) { stream_.print(text); }
  /// Writes "name: reason" and a line end.
  void file_error(std::string_view name, std::string_view reason);
  /// Writes "Vellix: message" and a line end.
  void program_error(std::string_view message);

 private:
  TextStream stream_;
};

}  // namespace vellix
