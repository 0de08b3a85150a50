#include <string>
#include <vector>

#include "cmdline/startup.h"
#include "listing/driver.h"
#include "listing/platform_posix.h"

namespace vellix {

int startup(int argc, char** argv) {
  guard_standard_descriptors();
  std::vector<std::string> args(argv, argv + argc);
  PosixFileSystem fs;
  FdSink out(1);
  FdSink err(2);
  PosixEnvironment env;
  Host host{fs, out, err, env};
  return vellix_main(args, host);
}

}  // namespace vellix
