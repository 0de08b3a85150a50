// What the listing does with each kind of file: which inputs it reads
// twice and which it copies, which it refuses, and how standard output is
// written. The host only reports the facts; the decisions are made here,
// the same on every system.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/files.h"

namespace vellix {

/// True when opening the file again gives the same bytes, so the listing
/// pass reads it afresh: a file, or a device such as /dev/zero, which must
/// never be copied. Pipes, FIFOs, sockets and terminals can be read once
/// only and are copied while they are counted.
bool can_be_read_twice(FileKind kind);

/// True when standard output of this kind is written out after every
/// print (a terminal, a printer port, any character device) rather than
/// in blocks.
bool writes_each_print(FileKind kind);

/// True when reading `input` would read back the listing being written to
/// `output`: the same regular file, pipe or socket. A terminal that is both
/// is not: what the user types there is legitimate input.
bool is_output_itself(const FileFacts& input, const FileFacts& output);

/// The host's files as the listing reads them: a directory cannot be
/// opened ("Permission denied"), nor the file, pipe or socket that standard
/// output or standard error goes to ("input file is output file"): reading
/// a pipe the run itself holds open for writing would never end. Nor can a
/// pipe or socket that a list of names was read from ("input file is the
/// list of names"): it is read up, and reading it again would wait.
class ListingInputs : public FileSystem {
 public:
  ListingInputs(FileSystem& fs, const FileFacts& output,
                const FileFacts& errors = {},
                std::vector<FileFacts> lists_read_up = {})
      : fs_(fs),
        output_(output),
        errors_(errors),
        lists_read_up_(std::move(lists_read_up)) {}
  bool exists(const std::string& name,
              NameForm form = NameForm::kTyped) override {
    return fs_.exists(name, form);
  }
  std::unique_ptr<InputFile> open(const std::string& name, OpenMode mode,
                                  std::string* err,
                                  NameForm form = NameForm::kTyped) override;
  void close(std::unique_ptr<InputFile> file) override {
    fs_.close(std::move(file));
  }
  std::unique_ptr<TempFile> make_temp_file(std::string* folder,
                                           std::string* err) override {
    return fs_.make_temp_file(folder, err);
  }

 private:
  FileSystem& fs_;
  FileFacts output_;
  FileFacts errors_;
  std::vector<FileFacts> lists_read_up_;
};

}  // namespace vellix
