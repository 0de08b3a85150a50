#include <stdlib.h>

#include <string>
#include <vector>

#include "cmdline/startup.h"
#include "listing/driver.h"
#include "listing/platform_win32.h"

namespace vellix {

int startup(int, char**) {
  std::vector<std::string> args(__argv, __argv + __argc);
  Win32FileSystem fs;
  HandleSink out(StandardHandle::kOutput);
  HandleSink err(StandardHandle::kError);
  Win32Environment env;
  Host host{fs, out, err, env};
  return vellix_main(args, host);
}

}  // namespace vellix
