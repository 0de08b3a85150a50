#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/posix_host.h"

namespace vellix {

namespace {

std::string reason(int err) { return std::strerror(err); }

FileKind kind_of(const struct stat& st, int fd) {
  if (S_ISREG(st.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(st.st_mode)) return FileKind::kDirectory;
  if (S_ISFIFO(st.st_mode)) return FileKind::kPipe;
  if (S_ISSOCK(st.st_mode)) return FileKind::kSocket;
  if (S_ISCHR(st.st_mode)) {
    return ::isatty(fd) == 1 ? FileKind::kTerminal : FileKind::kCharDevice;
  }
  return FileKind::kOther;
}

FileFacts facts_of(const struct stat& st, int fd) {
  FileFacts facts;
  facts.kind = kind_of(st, fd);
  facts.identity.known = true;
  facts.identity.volume = static_cast<uint64_t>(st.st_dev);
  facts.identity.index = static_cast<uint64_t>(st.st_ino);
  if (facts.kind == FileKind::kRegular && st.st_size > 0)
    facts.size = static_cast<uint64_t>(st.st_size);
  facts.modified = static_cast<int64_t>(st.st_mtim.tv_sec);
  return facts;
}

bool read_fd(int fd, char* buf, size_t cap, size_t* got, std::string* err) {
  while (true) {
    ssize_t n = ::read(fd, buf, cap);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return true;
    }
    if (errno == EINTR) continue;
    // Standard input may be a pipe another program made non-blocking; its
    // flag is shared with that program, so it is waited on, not cleared.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      struct pollfd p = {fd, POLLIN, 0};
      if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
    }
    *got = 0;
    *err = reason(errno);
    return false;
  }
}

// Waits until `fd` can take more bytes; false with the reason when it
// cannot be waited for.
bool wait_writable(int fd, std::string* err) {
  struct pollfd p = {fd, POLLOUT, 0};
  while (::poll(&p, 1, -1) < 0) {
    if (errno != EINTR) {
      *err = reason(errno);
      return false;
    }
  }
  return true;
}

bool write_fd(int fd, const char* data, size_t n, std::string* err) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      // The reader set the stream non-blocking and it is full: wait for
      // room rather than lose the rest.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!wait_writable(fd, err)) return false;
        continue;
      }
      *err = reason(errno);
      return false;
    }
    if (w == 0) {
      *err = reason(EIO);
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

class PosixTempFile : public TempFile {
 public:
  explicit PosixTempFile(int fd) : fd_(fd) {}
  ~PosixTempFile() override { ::close(fd_); }
  PosixTempFile(const PosixTempFile&) = delete;
  PosixTempFile& operator=(const PosixTempFile&) = delete;

  bool append(const char* data, size_t n, std::string* err) override {
    return write_fd(fd_, data, n, err);
  }
  bool rewind(std::string* err) override {
    if (::lseek(fd_, 0, SEEK_SET) == 0) return true;
    *err = reason(errno);
    return false;
  }
  bool read(char* buf, size_t cap, size_t* got, std::string* err) override {
    return read_fd(fd_, buf, cap, got, err);
  }

 private:
  int fd_;
};

// An unnamed file in `dir`, or -1 with errno set. O_TMPFILE is Linux's: the
// file never has a name. Where it is missing or the file system refuses
// it, the file is made with a name and unlinked at once.
int open_scratch(const std::string& dir) {
#ifdef O_TMPFILE
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string path = dir + "/vellix-XXXXXX";
  int named = ::mkstemp(path.data());
  if (named >= 0) {
    ::unlink(path.c_str());
    ::fcntl(named, F_SETFD, FD_CLOEXEC);
  }
  return named;
}

// Clears O_NONBLOCK, so that reads wait as usual.
bool clear_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

FileFacts descriptor_facts(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return {};
  return facts_of(st, fd);
}

}  // namespace

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, const struct stat& st) { take(fd, st); }
  ~PosixInputFile() override { close(); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  // Makes this the file open as `fd`, of which `st` tells.
  void take(int fd, const struct stat& st) {
    fd_ = fd;
    facts_ = facts_of(st, fd);
    size_ = facts_.kind == FileKind::kRegular ? st.st_size : -1;
    offset_ = 0;
    at_size_ = false;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool read(char* buf, size_t cap, size_t* got, std::string* err) override {
    if (at_size_) {
      *got = 0;
      return true;
    }
    if (!read_fd(fd_, buf, cap, got, err)) return false;
    offset_ += static_cast<off_t>(*got);
    // A short read that reaches the size the file had when it was opened
    // has read it all: asking again would only confirm the end. Files
    // whose size says nothing (those under /proc say 0) never stop here.
    if (*got > 0 && *got < cap && offset_ == size_) at_size_ = true;
    return true;
  }
  bool at_end() const override { return at_size_; }
  FileFacts facts() const override { return facts_; }

 private:
  int fd_ = -1;
  FileFacts facts_;
  off_t size_ = -1;
  off_t offset_ = 0;
  bool at_size_ = false;
};

std::optional<std::string> unfit_setting_file(const std::string& path,
                                              uint64_t most_bytes) {
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  const FileKind kind = known ? kind_of(st, fd) : FileKind::kOther;
  ::close(fd);
  if (!known) return std::nullopt;
  if (kind != FileKind::kRegular) {
    return std::string("is ") + file_kind_name(kind) + ", not a regular file";
  }
  if (static_cast<uint64_t>(st.st_size) > most_bytes) {
    return "is too large (over " + std::to_string(most_bytes) + " bytes)";
  }
  return std::nullopt;
}

PosixFileSystem::PosixFileSystem(const Environment& env) : env_(env) {}
PosixFileSystem::~PosixFileSystem() = default;

bool PosixFileSystem::exists(const std::string& name, NameForm) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) return true;
  // Only these say that nothing of the name is there; any other failure
  // (a folder that may not be searched, a loop of links, a name too long)
  // is for the open to report.
  return errno != ENOENT && errno != ENOTDIR;
}

std::unique_ptr<InputFile> PosixFileSystem::open(const std::string& name,
                                                 OpenMode mode,
                                                 std::string* err, NameForm) {
  // Without waiting, a FIFO opens at once even when no writer has it open.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
  if (mode == OpenMode::kNoWait) flags |= O_NONBLOCK;
  int fd;
  do {
    fd = ::open(name.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *err = reason(errno);
    return nullptr;
  }
  struct stat st;
  // O_NONBLOCK means nothing to a regular file's reads; on anything else
  // it would make a read that has to wait fail, so it is cleared.
  if (::fstat(fd, &st) != 0 ||
      ((flags & O_NONBLOCK) != 0 && !S_ISREG(st.st_mode) &&
       !clear_nonblocking(fd))) {
    *err = reason(errno);
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<PosixInputFile> file = std::move(spare_);
  if (file) {
    file->take(fd, st);
  } else {
    file = std::make_unique<PosixInputFile>(fd, st);
  }
  lent_ = file.get();
  return file;
}

void PosixFileSystem::close(std::unique_ptr<InputFile> file) {
  // Taking a file from the heap and giving it back cost 230 instructions
  // for a file's two opens, a twelfth of what a tiny file cost more than
  // its floor (10,000 files of three lines). Only the file handed out last
  // is known to be this file system's own object; any other is freed.
  if (spare_ || !file || file.get() != lent_) return;
  spare_.reset(lent_);
  (void)file.release();  // now owned by spare_
  lent_ = nullptr;
  spare_->close();
}

std::unique_ptr<TempFile> PosixFileSystem::make_temp_file(std::string* folder,
                                                          std::string* err) {
  const std::string chosen = env_.get("TMPDIR").value_or("");
  int chosen_error = 0;
  if (!chosen.empty()) {
    int fd = open_scratch(chosen);
    if (fd >= 0) {
      *folder = chosen;
      return std::make_unique<PosixTempFile>(fd);
    }
    chosen_error = errno;
  }
  int fd = open_scratch("/tmp");
  if (fd >= 0) {
    *folder = "/tmp";
    return std::make_unique<PosixTempFile>(fd);
  }
  // The folder the user chose is the one to name when /tmp fails too.
  if (chosen.empty()) {
    *folder = "/tmp";
    *err = reason(errno);
  } else {
    *folder = chosen;
    *err = reason(chosen_error);
  }
  return nullptr;
}

std::unique_ptr<InputFile> PosixFileSystem::open_standard_input(
    std::string* err) {
  const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *err = reason(errno);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd, st);
}

FdSink::FdSink(int fd) : fd_(fd), facts_(descriptor_facts(fd)) {}

bool FdSink::write(const char* data, size_t n, std::string* err) {
  return write_fd(fd_, data, n, err);
}

std::optional<std::string> PosixEnvironment::get(
    const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace vellix
