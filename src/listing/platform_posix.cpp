/*
 * Carries out the host interface with POSIX calls on file descriptors. Inputs, spools and the
 * output share two helpers that retry interrupted calls and turn errno into a message. Input and
 * spool objects own their descriptors and close them when destroyed, while the output sink leaves
 * its descriptor open. The file system remembers which regular file the output goes to, so that
 * opening it as an input can be refused.
 */
#include "listing/platform_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "listing/memory_spool.h"

namespace vellix {

namespace {

std::string reason(int err) { return std::strerror(err); }

bool read_fd(int fd, char* buf, size_t cap, size_t* got, std::string* err) {
  while (true) {
    ssize_t n = ::read(fd, buf, cap);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return true;
    }
    // A signal arrived before any byte was read, so nothing is lost by trying again.
    if (errno == EINTR) continue;
    *got = 0;
    *err = reason(errno);
    return false;
  }
}

bool write_fd(int fd, const char* data, size_t n, std::string* err) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      *err = reason(errno);
      return false;
    }
    // No progress and no errno: reported as an I/O error, since retrying could loop forever.
    if (w == 0) {
      *err = reason(EIO);
      return false;
    }
    // A write may take only part: of 100 bytes with 60 taken, the next turn writes the other 40.
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, bool regular) : fd_(fd), regular_(regular) {}
  ~PosixInputFile() override { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  bool read(char* buf, size_t cap, size_t* got, std::string* err) override {
    return read_fd(fd_, buf, cap, got, err);
  }
  bool rereadable() const override { return regular_; }

 private:
  int fd_;
  bool regular_;
};

class PosixSpool : public SpoolFile {
 public:
  explicit PosixSpool(int fd) : fd_(fd) {}
  ~PosixSpool() override { ::close(fd_); }
  PosixSpool(const PosixSpool&) = delete;
  PosixSpool& operator=(const PosixSpool&) = delete;

  bool append(const char* data, size_t n, std::string* err) override {
    return write_fd(fd_, data, n, err);
  }
  bool rewind(std::string* err) override {
    // Appending and reading share one file offset, so without this a read after the appends would
    // start at the end of the data.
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

int open_scratch(const char* dir) {
  // O_TMPFILE makes a file that has no name; where that is not supported, a named file is made and
  // unlinked at once. Either way the space is freed when the descriptor closes.
  int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string path = std::string(dir) + "/vellix-XXXXXX";
  // Replaces the X's in `path` itself, which the unlink below then relies on.
  fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}

}  // namespace

PosixFileSystem::PosixFileSystem(int output_fd) {
  struct stat st;
  // Only a regular file is remembered; a terminal or pipe may serve as both input and output.
  if (output_fd >= 0 && ::fstat(output_fd, &st) == 0 && S_ISREG(st.st_mode)) {
    output_is_file_ = true;
    output_dev_ = st.st_dev;
    output_ino_ = st.st_ino;
  }
}

bool PosixFileSystem::exists(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}

std::unique_ptr<InputFile> PosixFileSystem::open(const std::string& name,
                                                 std::string* err) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *err = reason(errno);
    return nullptr;
  }
  struct stat st;
  // Asks about the open descriptor, not the name, so the checks below hold for the very file that
  // will be read.
  if (::fstat(fd, &st) != 0) {
    *err = reason(errno);
    ::close(fd);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    // A directory is not a file that can be listed.
    *err = reason(EACCES);
    ::close(fd);
    return nullptr;
  }
  // Device and inode together identify the file, so another path or a link to the output is caught
  // too.
  if (output_is_file_ && st.st_dev == output_dev_ && st.st_ino == output_ino_) {
    // Reading the listing while writing it would never reach the end.
    *err = "input file is output file";
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd, S_ISREG(st.st_mode));
}

std::unique_ptr<SpoolFile> PosixFileSystem::make_spool(std::string*) {
  const char* tmpdir = std::getenv("TMPDIR");
  int fd = -1;
  if (tmpdir != nullptr && *tmpdir != '\0') fd = open_scratch(tmpdir);
  if (fd < 0) fd = open_scratch("/tmp");
  // With memory as the last resort, the result is not null and the error string stays unset.
  if (fd < 0) return std::make_unique<MemorySpool>();
  return std::make_unique<PosixSpool>(fd);
}

FdSink::FdSink(int fd) : fd_(fd), char_device_(::isatty(fd) == 1) {}

bool FdSink::write(const char* data, size_t n, std::string* err) {
  return write_fd(fd_, data, n, err);
}

std::optional<std::string> PosixEnvironment::get(
    const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void guard_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open() gives the lowest free descriptor; as the loop goes upward, that is normally `fd`
    // itself, which must then stay open.
    int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
}

}  // namespace vellix
