#include "cmdline/startup.h"

#include <new>

#include "listing/diagnostics.h"

namespace vellix {

int run_routine(MainRoutine routine, const ArgumentList& args, Host& host) {
  try {
    return routine(args.argv, host, args.from_expansion);
  } catch (const std::bad_alloc&) {
    // Past the start-up, memory runs short only for a huge file table; the
    // listing cannot be finished, so say so rather than abort.
    Diagnostics diag(host.err);
    diag.program_error("out of memory");
    return 1;
  }
}

}  // namespace vellix
