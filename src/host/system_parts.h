// The parts of the process's own host that differ from system to system;
// the host's portable half wires them into one Host.
#pragma once

#include <memory>

#include "host/files.h"
#include "host/process.h"

namespace vellix {

/// The system's own file system, standard output and error, environment
/// and text.
struct SystemParts {
  std::unique_ptr<FileSystem> fs;
  std::unique_ptr<OutputSink> out;
  std::unique_ptr<OutputSink> err;
  std::unique_ptr<Environment> env;
  const SystemText* text;
};

/// Made once per process, by posix_process.cpp or win32_process.cpp.
SystemParts make_system_parts();

}  // namespace vellix
