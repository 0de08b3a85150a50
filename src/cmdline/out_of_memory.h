// How the start-up ends when the arguments cannot be stored.
#pragma once

#include <iterator>
#include <string_view>

#include "host/host.h"

namespace vellix {

/// The message, as the separate writes to standard error that carry it.
/// The bytes already hold their CR LF line ends.
inline constexpr std::string_view kOutOfMemoryWrites[] = {
    "\r\n",
    "run-time error ",
    "R6008\r\n- not enough space for arguments\r\n",
};

/// Exit status after the message.
inline constexpr int kOutOfMemoryStatus = 255;

/// Writes the message to standard error as it stands and ends the process
/// at once with kOutOfMemoryStatus, writing out nothing else.
[[noreturn]] inline void exit_for_lack_of_memory() {
  write_and_exit_at_once(kOutOfMemoryWrites, std::size(kOutOfMemoryWrites),
                         kOutOfMemoryStatus);
}

}  // namespace vellix
