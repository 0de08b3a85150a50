/*
 * Decides by kind and identity how the listing treats a file. ListingInputs::open tests the facts
 * of the input it has just opened, so a refusal holds whatever name led to it. To the caller a
 * refusal looks like a failed open: null, with the reason in `err`.
 */
#include "listing/input_policy.h"

namespace vellix {

bool can_be_read_twice(FileKind kind) {
  switch (kind) {
    case FileKind::kPipe:
    case FileKind::kSocket:
    case FileKind::kTerminal:
      return false;
    case FileKind::kRegular:
    case FileKind::kDirectory:
    case FileKind::kCharDevice:
    case FileKind::kOther:
      return true;
  }
  // Reached only by a value outside the enumerators above; count_file_pages then makes no spool
  // for it.
  return true;
}

bool writes_each_print(FileKind kind) {
  return kind == FileKind::kTerminal || kind == FileKind::kCharDevice;
}

bool is_output_itself(const FileFacts& input, const FileFacts& output) {
  if (!input.identity.same_file(output.identity)) return false;
  return input.kind == FileKind::kRegular || input.kind == FileKind::kPipe ||
         input.kind == FileKind::kSocket;
}

std::unique_ptr<InputFile> ListingInputs::open(const std::string& name,
                                               OpenMode mode, std::string* err,
                                               NameForm form) {
  std::unique_ptr<InputFile> in = fs_.open(name, mode, err, form);
  if (!in) return nullptr;
  FileFacts facts = in->facts();
  if (facts.kind == FileKind::kDirectory) {
    // A directory is not a file that can be listed.
    *err = "Permission denied";
    return nullptr;
  }
  if (is_output_itself(facts, output_) || is_output_itself(facts, errors_)) {
    // Reading the listing while writing it would never reach the end.
    *err = "input file is output file";
    return nullptr;
  }
  // Kind is not tested here: matching identity alone refuses the input, so a regular file put in
  // this list would be refused too.
  for (const FileFacts& list : lists_read_up_) {
    if (facts.identity.same_file(list.identity)) {
      *err = "input file is the list of names";
      return nullptr;
    }
  }
  return in;
}

}  // namespace vellix
