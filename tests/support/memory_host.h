// In-memory versions of the host interface, so the listing logic can run
// in a test without a disk.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/host.h"
#include "host/memory_spool.h"

namespace vellix::testing {

/// A file held in memory, of any kind (a pipe reads empty after its first
/// open, as a drained one would). `chunk` limits how much one read returns, to
/// exercise units and CR LF pairs that straddle reads; `fail_after` makes a
/// read fail once that many bytes have been read.
struct MemoryFile {
  std::string bytes;
  FileKind kind = FileKind::kRegular;
  FileIdentity identity;
  size_t chunk = 0;
  std::optional<size_t> fail_after;
  std::string open_error;  // when set, opening fails with it
};

class MemoryInput : public InputFile {
 public:
  explicit MemoryInput(const MemoryFile& file) : file_(file) {}
  bool read(char* buf, size_t cap, size_t* got, std::string* err) override {
    if (file_.fail_after && pos_ >= *file_.fail_after) {
      *err = "Input/output error";
      *got = 0;
      return false;
    }
    size_t n = std::min(cap, file_.bytes.size() - pos_);
    if (file_.chunk != 0) n = std::min(n, file_.chunk);
    if (file_.fail_after) n = std::min(n, *file_.fail_after - pos_);
    std::memcpy(buf, file_.bytes.data() + pos_, n);
    pos_ += n;
    *got = n;
    return true;
  }
  FileFacts facts() const override { return {file_.kind, file_.identity}; }

 private:
  MemoryFile file_;
  size_t pos_ = 0;
};

/// A file system of named MemoryFiles.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, MemoryFile> files;
  int opens = 0;
  int spools_made = 0;

  void add(const std::string& name, std::string bytes) {
    files[name].bytes = std::move(bytes);
  }
  bool exists(const std::string& name) override {
    return files.count(name) > 0;
  }
  std::unique_ptr<InputFile> open(const std::string& name,
                                  std::string* err) override {
    ++opens;
    auto it = files.find(name);
    if (it == files.end()) {
      *err = "No such file or directory";
      return nullptr;
    }
    MemoryFile& file = it->second;
    if (!file.open_error.empty()) {
      *err = file.open_error;
      return nullptr;
    }
    auto in = std::make_unique<MemoryInput>(file);
    if (file.kind == FileKind::kPipe) file.bytes.clear();
    return in;
  }
  std::unique_ptr<SpoolFile> make_spool(std::string*) override {
    ++spools_made;
    return std::make_unique<MemorySpool>();
  }
};

/// Collects what a stream writes; can be made to fail after some bytes.
class StringSink : public OutputSink {
 public:
  std::string bytes;
  int writes = 0;
  FileKind kind = FileKind::kRegular;
  FileIdentity identity;
  std::optional<size_t> capacity;  // writes past this fail

  bool write(const char* data, size_t n, std::string* err) override {
    ++writes;
    if (capacity && bytes.size() + n > *capacity) {
      *err = "No space left on device";
      return false;
    }
    bytes.append(data, n);
    return true;
  }
  FileFacts facts() const override { return {kind, identity}; }
};

class MapEnvironment : public Environment {
 public:
  std::map<std::string, std::string> vars;
  std::optional<std::string> get(const std::string& name) const override {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
};

/// A whole in-memory host.
struct MemoryHost {
  MemoryFileSystem fs;
  StringSink out;
  StringSink err;
  MapEnvironment env;
  Host host{fs, out, err, env};
};

}  // namespace vellix::testing
