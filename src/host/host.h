// The narrow interface between the program's logic and the system, as one
// run of the listing uses it. POSIX code lives in posix_*.cpp, Windows code
// in win32_*.cpp; tests use the in-memory versions in tests/support.
#pragma once

#include <memory>

#include "host/files.h"
#include "host/process.h"
#include "host/system_defaults.h"

namespace vellix {

/// Everything of the host that one run of the listing uses.
struct Host {
  FileSystem& fs;
  OutputSink& out;
  OutputSink& err;
  const Environment& env;
  const SystemDefaults& system;
  // Given a default so that a host made without it keeps every name as it
  // stands, as a POSIX one does.
  const SystemText& text = kUnchangedNames;
};

/// The running process's own host: its files, its standard output and
/// error, its environment and its system's defaults and text.
class ProcessHost {
 public:
  ProcessHost();
  ~ProcessHost();
  ProcessHost(const ProcessHost&) = delete;
  ProcessHost& operator=(const ProcessHost&) = delete;
  Host& host() { return host_; }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  Host host_;
};

}  // namespace vellix
