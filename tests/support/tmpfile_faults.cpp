// Preloaded into the vellix binary by a test: the temporary files the
// program makes fail as the environment variable VELLIX_TMPFILE_FAULT says.
//   no-anonymous  an open that asks for an anonymous temporary file
//                 (O_TMPFILE) fails with EOPNOTSUPP, as on a file system
//                 that has none, so that a named one is made instead;
//   none:ERRNO    no temporary file can be made: O_TMPFILE opens and mkstemp
//                 fail with ERRNO (ENOSPC, EACCES, ...), in every folder;
//   write:ERRNO   temporary files are made, but every write to one fails
//                 with ERRNO (ENOSPC, EFBIG, EINVAL, ...).
// Everything else goes to the kernel unchanged.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

enum class Fault { kNone, kNoAnonymous, kNoFile, kNoWrite };

// Set once, before main, by read_fault; the process has one thread.
Fault fault = Fault::kNone;
int fault_errno = 0;
constexpr int kMaxFd = 4096;
bool is_temp[kMaxFd];

int errno_named(const char* name) {
  struct Named {
    const char* name;
    int value;
  };
  const Named known[] = {{"ENOSPC", ENOSPC}, {"EFBIG", EFBIG},
                         {"EINVAL", EINVAL}, {"EACCES", EACCES},
                         {"EROFS", EROFS},   {"EIO", EIO}};
  for (const Named& n : known) {
    if (std::strcmp(n.name, name) == 0) return n.value;
  }
  return EIO;
}

__attribute__((constructor)) void read_fault() {
  const char* value = getenv("VELLIX_TMPFILE_FAULT");
  if (value == nullptr) return;
  if (std::strcmp(value, "no-anonymous") == 0) {
    fault = Fault::kNoAnonymous;
  } else if (std::strncmp(value, "none:", 5) == 0) {
    fault = Fault::kNoFile;
    fault_errno = errno_named(value + 5);
  } else if (std::strncmp(value, "write:", 6) == 0) {
    fault = Fault::kNoWrite;
    fault_errno = errno_named(value + 6);
  }
}

void mark(int fd) {
  if (fd >= 0 && fd < kMaxFd) is_temp[fd] = true;
}

int open_at(int dir, const char* path, int flags, mode_t mode) {
  const bool anonymous = (flags & O_TMPFILE) == O_TMPFILE;
  if (anonymous && fault == Fault::kNoAnonymous) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (anonymous && fault == Fault::kNoFile) {
    errno = fault_errno;
    return -1;
  }
  int fd = static_cast<int>(syscall(SYS_openat, dir, path, flags, mode));
  if (anonymous) mark(fd);
  return fd;
}

// The mode argument is there only when the flags create a file.
mode_t mode_of(int flags, va_list args) {
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    return static_cast<mode_t>(va_arg(args, int));
  }
  return 0;
}

// A named temporary file, as the C library's mkstemp makes it.
int make_named(char* pattern) {
  if (fault == Fault::kNoFile) {
    errno = fault_errno;
    return -1;
  }
  size_t len = std::strlen(pattern);
  if (len < 6 || std::strcmp(pattern + len - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned seed = static_cast<unsigned>(getpid());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    for (size_t i = len - 6; i < len; ++i) {
      seed = seed * 1103515245u + 12345u + static_cast<unsigned>(attempt);
      pattern[i] = kLetters[(seed >> 16) % 36];
    }
    int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, pattern,
                                      O_RDWR | O_CREAT | O_EXCL, 0600));
    if (fd >= 0) {
      mark(fd);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at(AT_FDCWD, path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_at(dir, path, flags, mode);
}

int mkstemp(char* pattern) { return make_named(pattern); }

int mkstemp64(char* pattern) { return make_named(pattern); }

ssize_t write(int fd, const void* data, size_t n) {
  if (fault == Fault::kNoWrite && fd >= 0 && fd < kMaxFd && is_temp[fd]) {
    errno = fault_errno;
    return -1;
  }
  return syscall(SYS_write, fd, data, n);
}

int close(int fd) {
  if (fd >= 0 && fd < kMaxFd) is_temp[fd] = false;
  return static_cast<int>(syscall(SYS_close, fd));
}

}  // extern "C"
