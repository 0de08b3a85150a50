// The process's own host, the same on every system: the system's parts
// and its defaults, wired into one Host.
#include <ctime>

#include "host/host.h"
#include "host/system_defaults.h"
#include "host/system_parts.h"

namespace vellix {

struct ProcessHost::Parts {
  SystemParts system = make_system_parts();
  ProcessDefaults defaults{*system.env};
};

ProcessHost::ProcessHost()
    : parts_(std::make_unique<Parts>()), host_{*parts_->system.fs,
                                               *parts_->system.out,
                                               *parts_->system.err,
                                               *parts_->system.env,
                                               parts_->defaults,
                                               *parts_->system.text} {}

ProcessHost::~ProcessHost() = default;

int64_t ProcessDefaults::now_seconds() const {
  return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace vellix
