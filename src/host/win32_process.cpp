#include <windows.h>

#include <ctime>

#include "host/system_defaults.h"
#include "host/system_parts.h"
#include "host/win32_host.h"
#include "host/win32_text.h"

namespace vellix {

SystemParts make_system_parts() {
  static const Win32Names names;
  return {std::make_unique<Win32Environment>(),
          std::make_unique<Win32FileSystem>(),
          std::make_unique<HandleSink>(StandardHandle::kOutput),
          std::make_unique<MessageSink>(), &names};
}

std::unique_ptr<DirectorySearch> make_directory_search(NameMatcher) {
  return std::make_unique<Win32DirectorySearch>();
}

// Files are opened as handles of their own, never in place of a standard
// one, so nothing needs doing.
void prepare_standard_streams() {}

// A thread's whole stack is reserved when it is made; it is committed as it
// is reached, within that reservation.
bool reserve_stack() { return true; }

// The command splits and expands the command-line text by its own rules;
// the C run-time's argc and argv are not used. The wide text holds every
// character typed, which the ANSI code page may not.
std::optional<std::string> command_line_text() {
  return utf8_from_wide(GetCommandLineW());
}

// The C run-time's local time honours TZ as well as the system's zone; the
// offset is that time read back as UTC, less the moment.
std::optional<int64_t> ProcessDefaults::utc_offset_at(int64_t seconds) const {
  const __time64_t moment = seconds;
  struct tm local {};
  if (_localtime64_s(&local, &moment) != 0) return std::nullopt;
  const __time64_t as_utc = _mkgmtime64(&local);
  if (as_utc == -1) return std::nullopt;
  return static_cast<int64_t>(as_utc - moment);
}

unsigned ProcessDefaults::usable_cores() const {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) &&
      process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

std::string program_file_path() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(),
                                 static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    // A result that fills the buffer has been cut short.
    if (n < path.size()) {
      path.resize(n);
      return utf8_from_wide(path);
    }
    path.resize(path.size() * 2);
  }
}

void write_and_exit_at_once(const std::string_view* pieces, size_t count,
                            int status) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  for (size_t i = 0; i < count; ++i) {
    const char* data = pieces[i].data();
    DWORD left = static_cast<DWORD>(pieces[i].size());
    while (left > 0) {
      DWORD written = 0;
      if (!WriteFile(err, data, left, &written, nullptr) || written == 0) {
        break;
      }
      data += written;
      left -= written;
    }
  }
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace vellix
