// In-memory versions of the host interface, so the listing logic can run
// in a test without a disk.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace vellix::testing {

/// A file held in memory, of any kind (a pipe reads empty after its first
/// open, as a drained one would). `chunk` limits how much one read returns, to
/// exercise units and CR LF pairs that straddle reads; `fail_after` makes a
/// read fail once that many bytes have been read.
struct MemoryFile {
  std::string bytes;
  FileKind kind = FileKind::kRegular;
  FileIdentity identity;
  std::optional<int64_t> modified;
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
  /// As a regular file on disk says once its last byte is read; one made
  /// to fail there fails on the next read instead.
  bool at_end() const override {
    return file_.kind == FileKind::kRegular && pos_ == file_.bytes.size() &&
           !(file_.fail_after && pos_ >= *file_.fail_after);
  }
  FileFacts facts() const override {
    return {file_.kind, file_.identity,
            file_.kind == FileKind::kRegular ? file_.bytes.size() : 0,
            file_.modified};
  }

 private:
  MemoryFile file_;
  size_t pos_ = 0;
};

/// How the temporary files of a MemoryFileSystem behave.
struct MemoryTempFolder {
  std::string folder = "/memory/tmp";
  std::string make_error;      ///< when set, no file can be made
  std::optional<size_t> room;  ///< appends past this many bytes fail
  std::string write_error = "No space left on device";
  std::string read_error;  ///< when set, reading back fails
};

/// A temporary file held in memory, as a MemoryTempFolder says. An append
/// that does not fit writes what fits, then fails, as a full disk does.
class MemoryTempFile : public TempFile {
 public:
  explicit MemoryTempFile(const MemoryTempFolder& folder) : folder_(folder) {}
  bool append(const char* data, size_t n, std::string* err) override {
    size_t fits = n;
    if (folder_.room) fits = std::min(n, *folder_.room - bytes_.size());
    bytes_.append(data, fits);
    if (fits == n) return true;
    *err = folder_.write_error;
    return false;
  }
  bool rewind(std::string*) override {
    pos_ = 0;
    return true;
  }
  bool read(char* buf, size_t cap, size_t* got, std::string* err) override {
    *got = 0;
    if (!folder_.read_error.empty()) {
      *err = folder_.read_error;
      return false;
    }
    size_t n = std::min(cap, bytes_.size() - pos_);
    std::memcpy(buf, bytes_.data() + pos_, n);
    pos_ += n;
    *got = n;
    return true;
  }

 private:
  MemoryTempFolder folder_;
  std::string bytes_;
  size_t pos_ = 0;
};

/// A file system of named MemoryFiles.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, MemoryFile> files;
  MemoryTempFolder temp;
  int opens = 0;
  int temp_files_made = 0;
  /// The mode and the form of every open, in order.
  std::vector<OpenMode> open_modes;
  std::vector<NameForm> open_forms;
  /// Names the system takes for another where they are typed, as Windows
  /// takes "t.c." for "t.c" and "aux.c" for the device AUX: typed, such a
  /// name reaches the other; found, it is taken exactly.
  std::map<std::string, std::string> typed_meaning;

  void add(const std::string& name, std::string bytes) {
    files[name].bytes = std::move(bytes);
  }
  bool exists(const std::string& name,
              NameForm form = NameForm::kTyped) override {
    return files.count(meant(name, form)) > 0;
  }
  std::unique_ptr<InputFile> open(const std::string& name, OpenMode mode,
                                  std::string* err,
                                  NameForm form = NameForm::kTyped) override {
    ++opens;
    open_modes.push_back(mode);
    open_forms.push_back(form);
    auto it = files.find(meant(name, form));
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
  std::unique_ptr<TempFile> make_temp_file(std::string* folder,
                                           std::string* err) override {
    *folder = temp.folder;
    if (!temp.make_error.empty()) {
      *err = temp.make_error;
      return nullptr;
    }
    ++temp_files_made;
    return std::make_unique<MemoryTempFile>(temp);
  }

 private:
  const std::string& meant(const std::string& name, NameForm form) const {
    if (form == NameForm::kFound) return name;
    auto it = typed_meaning.find(name);
    return it == typed_meaning.end() ? name : it->second;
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

/// System defaults set by the test: no font, no paper, the clock at 0, and
/// cores enough for the most PDF workers, as most machines have.
struct FixedDefaults : SystemDefaults {
  std::optional<std::string> font;
  std::optional<std::string> paper;
  int64_t now = 0;
  std::optional<int64_t> utc_offset = 0;
  unsigned cores = 4;
  bool font_file(std::optional<std::string>* file,
                 std::string*) const override {
    *file = font;
    return true;
  }
  bool paper_name(std::optional<std::string>* name,
                  std::string*) const override {
    *name = paper;
    return true;
  }
  int64_t now_seconds() const override { return now; }
  std::optional<int64_t> utc_offset_at(int64_t) const override {
    return utc_offset;
  }
  unsigned usable_cores() const override { return cores; }
};

/// A whole in-memory host.
struct MemoryHost {
  MemoryFileSystem fs;
  StringSink out;
  StringSink err;
  MapEnvironment env;
  FixedDefaults system;
  Host host{fs, out, err, env, system, kUnchangedNames};
};

}  // namespace vellix::testing
