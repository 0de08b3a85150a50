#include <windows.h>

#include <cstring>

#include "host/win32_host.h"
#include "host/win32_text.h"

namespace vellix {

namespace {

struct ReasonText {
  DWORD code;
  const char* text;
};

// The texts are those of the C library on the other hosts, so a message
// reads the same wherever the command runs.
constexpr ReasonText kReasonTexts[] = {
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},
    {ERROR_INVALID_DRIVE, "No such file or directory"},
    {ERROR_BAD_NETPATH, "No such file or directory"},
    {ERROR_BAD_NET_NAME, "No such file or directory"},
    {ERROR_INVALID_NAME, "No such file or directory"},
    {ERROR_BAD_PATHNAME, "No such file or directory"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_ACCESS_DENIED, "Permission denied"},
    {ERROR_SHARING_VIOLATION, "Permission denied"},
    {ERROR_LOCK_VIOLATION, "Permission denied"},
    {ERROR_NETWORK_ACCESS_DENIED, "Permission denied"},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
    {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, "Cannot allocate memory"},
    {ERROR_INVALID_HANDLE, "Bad file descriptor"},
    {ERROR_BROKEN_PIPE, "Broken pipe"},
    {ERROR_NO_DATA, "Broken pipe"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},
};

std::string last_reason() { return win32_reason(GetLastError()); }

bool usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

bool read_handle(HANDLE h, char* buf, size_t cap, size_t* got,
                 std::string* err) {
  DWORD want = cap > (1u << 30) ? (1u << 30) : static_cast<DWORD>(cap);
  DWORD n = 0;
  if (ReadFile(h, buf, want, &n, nullptr)) {
    *got = n;
    return true;
  }
  *got = 0;
  DWORD code = GetLastError();
  // The writer of a pipe has closed its end: that is the end of the input.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return true;
  *err = win32_reason(code);
  return false;
}

bool write_handle(HANDLE h, const char* data, size_t n, std::string* err) {
  if (!usable(h)) {
    *err = win32_reason(ERROR_INVALID_HANDLE);
    return false;
  }
  while (n > 0) {
    DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    DWORD written = 0;
    if (!WriteFile(h, data, want, &written, nullptr)) {
      *err = last_reason();
      return false;
    }
    if (written == 0) {
      *err = win32_reason(ERROR_WRITE_FAULT);
      return false;
    }
    data += written;
    n -= written;
  }
  return true;
}

class Win32InputFile : public InputFile {
 public:
  explicit Win32InputFile(HANDLE h) : handle_(h), facts_(handle_facts(h)) {}
  ~Win32InputFile() override { CloseHandle(handle_); }
  Win32InputFile(const Win32InputFile&) = delete;
  Win32InputFile& operator=(const Win32InputFile&) = delete;

  bool read(char* buf, size_t cap, size_t* got, std::string* err) override {
    return read_handle(handle_, buf, cap, got, err);
  }
  FileFacts facts() const override { return facts_; }

 private:
  HANDLE handle_;
  FileFacts facts_;
};

class Win32TempFile : public TempFile {
 public:
  explicit Win32TempFile(HANDLE h) : handle_(h) {}
  ~Win32TempFile() override { CloseHandle(handle_); }
  Win32TempFile(const Win32TempFile&) = delete;
  Win32TempFile& operator=(const Win32TempFile&) = delete;

  bool append(const char* data, size_t n, std::string* err) override {
    return write_handle(handle_, data, n, err);
  }
  bool rewind(std::string* err) override {
    LARGE_INTEGER zero{};
    if (SetFilePointerEx(handle_, zero, nullptr, FILE_BEGIN)) return true;
    *err = last_reason();
    return false;
  }
  bool read(char* buf, size_t cap, size_t* got, std::string* err) override {
    return read_handle(handle_, buf, cap, got, err);
  }

 private:
  HANDLE handle_;
};

// A file in the folder GetTempPathW names, deleted when it is closed; the
// folder is set even when no file can be made there, and the reason then
// is the last error.
HANDLE open_scratch(std::string* folder) {
  wchar_t dir[MAX_PATH + 1];
  DWORD len = GetTempPathW(MAX_PATH + 1, dir);
  if (len == 0 || len > MAX_PATH) return INVALID_HANDLE_VALUE;
  folder->assign(utf8_from_wide({dir, len}));
  // The folder is named without the backslash that ends it.
  if (folder->size() > 3 && folder->back() == '\\') folder->pop_back();
  wchar_t path[MAX_PATH + 1];
  if (GetTempFileNameW(dir, L"vlx", 0, path) == 0) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(
      path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (!usable(h)) {
    DWORD code = GetLastError();
    DeleteFileW(path);
    SetLastError(code);
  }
  return h;
}

// Whether a failure to read a name's attributes shows that nothing of that
// name exists, rather than that the system could not tell.
bool means_no_such_name(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:  // a wildcard or another character names forbid
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NOT_READY:  // a drive without its disk
      return true;
    default:
      return false;
  }
}

// The path the file calls take for `name` in `form`.
std::wstring path_for(const std::string& name, NameForm form) {
  return form == NameForm::kFound ? exact_path(name) : system_path(name);
}

// The file `name` opened for reading, or an invalid handle with the last
// error set. Backup semantics let a folder be opened too, so that the
// listing can tell it by its kind like any other.
HANDLE open_for_reading(const std::string& name, NameForm form) {
  const std::wstring path = path_for(name, form);
  if (path_too_long(path)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(path.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

}  // namespace

std::string win32_reason(unsigned long code) {
  for (const ReasonText& r : kReasonTexts) {
    if (r.code == code) return r.text;
  }
  wchar_t buf[512];
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buf, 512, nullptr);
  // System messages end in ".\r\n"; a diagnostic line has its own end.
  while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n' ||
                   buf[n - 1] == L' ' || buf[n - 1] == L'.')) {
    --n;
  }
  if (n == 0) return "Windows error " + std::to_string(code);
  return utf8_from_wide({buf, n});
}

FileFacts handle_facts(void* handle) {
  FileFacts facts;
  if (!usable(handle)) return facts;
  BY_HANDLE_FILE_INFORMATION info;
  bool have_info = GetFileInformationByHandle(handle, &info) != 0;
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      facts.kind =
          have_info && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
              ? FileKind::kDirectory
              : FileKind::kRegular;
      break;
    case FILE_TYPE_PIPE:
      // Sockets are pipes to GetFileType as well; both are read once.
      facts.kind = FileKind::kPipe;
      break;
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      facts.kind = GetConsoleMode(handle, &mode) ? FileKind::kTerminal
                                                 : FileKind::kCharDevice;
      break;
    }
    default:
      facts.kind = FileKind::kOther;
      break;
  }
  if (have_info) {
    facts.identity.known = true;
    facts.identity.volume = info.dwVolumeSerialNumber;
    facts.identity.index =
        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if (facts.kind == FileKind::kRegular)
      facts.size =
          (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Counted in 100 ns from 1601; 11644473600 seconds lie before 1970.
    const uint64_t ticks =
        (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime;
    if (ticks != 0)
      facts.modified = static_cast<int64_t>(ticks / 10000000) - 11644473600;
  }
  return facts;
}

bool Win32FileSystem::exists(const std::string& name, NameForm form) {
  const std::wstring path = path_for(name, form);
  // A name too long to reach exists as far as the listing knows: its open
  // then gives the reason.
  if (path_too_long(path)) return true;
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return !means_no_such_name(GetLastError());
}

std::unique_ptr<InputFile> Win32FileSystem::open(const std::string& name,
                                                 OpenMode, std::string* err,
                                                 NameForm form) {
  HANDLE h = open_for_reading(name, form);
  if (!usable(h)) {
    *err = last_reason();
    return nullptr;
  }
  return std::make_unique<Win32InputFile>(h);
}

std::unique_ptr<TempFile> Win32FileSystem::make_temp_file(std::string* folder,
                                                          std::string* err) {
  folder->clear();
  HANDLE h = open_scratch(folder);
  if (!usable(h)) {
    *err = last_reason();
    return nullptr;
  }
  return std::make_unique<Win32TempFile>(h);
}

std::unique_ptr<InputFile> Win32FileSystem::open_standard_input(
    std::string* err) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE own = nullptr;
  if (!usable(in) ||
      !DuplicateHandle(GetCurrentProcess(), in, GetCurrentProcess(), &own, 0,
                       FALSE, DUPLICATE_SAME_ACCESS)) {
    *err = usable(in) ? last_reason() : win32_reason(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::make_unique<Win32InputFile>(own);
}

HandleSink::HandleSink(StandardHandle which)
    : handle_(GetStdHandle(which == StandardHandle::kOutput
                               ? STD_OUTPUT_HANDLE
                               : STD_ERROR_HANDLE)),
      facts_(handle_facts(handle_)) {}

bool HandleSink::write(const char* data, size_t n, std::string* err) {
  return write_handle(handle_, data, n, err);
}

std::optional<std::string> Win32Environment::get(
    const std::string& name) const {
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return std::nullopt;
  std::optional<std::string> value;
  for (const char* entry = block; *entry != '\0';
       entry += std::strlen(entry) + 1) {
    if (std::strncmp(entry, name.c_str(), name.size()) == 0 &&
        entry[name.size()] == '=') {
      value = std::string(entry + name.size() + 1);
      break;
    }
  }
  FreeEnvironmentStringsA(block);
  return value;
}

}  // namespace vellix
