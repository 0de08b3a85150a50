/*
 * Starts a program as a child process for tests and collects its exit status and what it wrote.
 * The capturing path gives the child NUL as input and temporary files as output and error, waits
 * for its end, then reads those files back through the handles it kept. Output may go to a named
 * file instead, which is not read back. The other path passes on this process's own standard
 * handles and returns only the status. Both share one routine that builds the command line,
 * environment and folder, and ends a child that runs too long.
 */
#include "win32/launch.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "win32/wide_files.h"

namespace vellix::win32_testing {

namespace {

// The code belongs to the calling thread and a later Windows call may overwrite it, so take it
// right after the failure.
std::string last_error_text() {
  return "Windows error " + std::to_string(GetLastError());
}

// An environment block: this process's variables with `extra` set on top.
// Names compare without case, as Windows keeps them.
std::vector<char> environment_block(
    const std::map<std::string, std::string>& extra) {
  std::vector<char> block;
  char* own = GetEnvironmentStringsA();
  for (const char* entry = own; *entry != '\0';
       entry += std::strlen(entry) + 1) {
    // The search starts at the second character because Windows keeps entries such as
    // "=C:=C:\dir", whose names begin with an equals sign.
    const char* eq = std::strchr(entry + 1, '=');
    bool replaced = false;
    for (const auto& [name, value] : extra) {
      // Both tests are needed: with PATH in `extra`, PATHEXT has the same first four letters, but
      // its length of 7 is not 4, so it stays.
      if (eq != nullptr && static_cast<size_t>(eq - entry) == name.size() &&
          _strnicmp(entry, name.c_str(), name.size()) == 0) {
        replaced = true;
      }
    }
    if (!replaced)
      block.insert(block.end(), entry, entry + std::strlen(entry) + 1);
  }
  FreeEnvironmentStringsA(own);
  for (const auto& [name, value] : extra) {
    std::string entry = name + "=" + value;
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back('\0');
  }
  // An empty string ends the block, hence this second NUL after the last entry's own.
  block.push_back('\0');
  return block;
}

// GetTempFileNameA with 0 creates the file as well as naming it, so TRUNCATE_EXISTING finds one to
// open. The file goes when its last handle is closed.
HANDLE inheritable_scratch() {
  char dir[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  if (GetTempPathA(sizeof dir, dir) == 0 ||
      GetTempFileNameA(dir, "vlt", 0, path) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &sa, TRUNCATE_EXISTING,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                     nullptr);
}

std::string read_back(HANDLE h) {
  std::string bytes;
  // The child's inherited handle shares this file position, which its writing has moved to the
  // end.
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) {
    bytes.append(buf, got);
  }
  return bytes;
}

// Starts the program on the given standard handles and waits for its end.
bool run(const LaunchOptions& options, HANDLE in, HANDLE out, HANDLE err,
         unsigned long* status, std::string* error) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets a copy.
  std::wstring line = options.wide_command_line.empty()
                          ? wide(options.command_line)
                          : options.wide_command_line;
  const std::wstring application = wide(options.application);
  const std::wstring folder = wide(options.folder);
  std::vector<char> env;
  // With nothing to set, the block stays empty and a null pointer is passed below, so the child
  // gets this process's environment unchanged.
  if (!options.set_env.empty()) env = environment_block(options.set_env);
  if (!CreateProcessW(application.empty() ? nullptr : application.c_str(),
                      line.data(), nullptr, nullptr, TRUE, 0,
                      env.empty() ? nullptr : env.data(),
                      folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    *error = "CreateProcessW: " + last_error_text();
    return false;
  }
  // A program that hangs (reading a device it took a name for, say) fails
  // its test rather than stopping the whole run.
  constexpr DWORD kLongestRunMs = 120 * 1000;
  if (WaitForSingleObject(pi.hProcess, kLongestRunMs) == WAIT_TIMEOUT) {
    TerminateProcess(pi.hProcess, 124);
    // TerminateProcess only asks for the end; this wait makes sure the child has stopped writing
    // before its output is read.
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    *error = "it did not end within 120 s and was ended";
    return false;
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  *status = code;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

LaunchResult launch(const LaunchOptions& options) {
  LaunchResult result;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ, &sa,
                          OPEN_EXISTING, 0, nullptr);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out =
      options.stdout_path.empty()
          ? inheritable_scratch()
          : CreateFileW(wide(options.stdout_path).c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                        CREATE_ALWAYS, 0, nullptr);
  HANDLE err = inheritable_scratch();
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE ||
      err == INVALID_HANDLE_VALUE) {
    result.error = "cannot make the standard handles: " + last_error_text();
  } else {
    result.started = run(options, in, options.no_stdout ? nullptr : out, err,
                         &result.status, &result.error);
    // Read even when the run failed, so a child ended for its time still shows what it had
    // written.
    if (options.stdout_path.empty()) result.out = read_back(out);
    result.err = read_back(err);
  }
  // Closing deletes the temporary files, so this must follow the reading.
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  return result;
}

// Gives the child's status, or -1 with `error` filled in when it could not be started or ran too
// long.
long launch_inheriting(const LaunchOptions& options, std::string* error) {
  unsigned long status = 0;
  if (!run(options, GetStdHandle(STD_INPUT_HANDLE),
           GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE),
           &status, error)) {
    return -1;
  }
  return static_cast<long>(status);
}

// The folder of the running test program: "C:\t\a.exe" gives "C:\t", and a path with no separator
// gives ".".
std::string program_folder() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path, n);
  size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? "." : folder.substr(0, slash);
}

}  // namespace vellix::win32_testing
