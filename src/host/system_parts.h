// The parts of the process's own host that differ from system to system;
// the host's portable half wires them into one Host.
#pragma once

#include <memory>

#include "host/files.h"
#include "host/process.h"

namespace vellix {

/// The system's own environment, file system, standard output and error,
/// and text.
struct SystemParts {
  // First, so that it outlives the parts that read it.
  std::unique_ptr<Environment> env;
  std::unique_ptr<FileSystem> fs;
  std::unique_ptr<OutputSink> out;
  std::unique_ptr<OutputSink> err;
  const SystemText* text;
};

/// Made once per process, by posix_process.cpp or win32_process.cpp.
SystemParts make_system_parts();

}  // namespace vellix
