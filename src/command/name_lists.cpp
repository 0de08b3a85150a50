/*
 * Reads every list whole and turns its names into counting steps. Bytes go chunk by chunk through
 * a splitter that keeps an unfinished name between chunks, and each completed name is checked
 * before it joins one deque shared by all the lists. Only when the last list has been read are the
 * steps rebuilt, with pointers into that deque, so it must outlive them and keep its elements in
 * place.
 */
#include "command/name_lists.h"

#include <memory>
#include <utility>

#include "text/utf8_decoder.h"
#include "text/visible_text.h"

namespace vellix {

// A name may straddle two calls: its start waits in `pending_` until a later piece brings the end
// byte. Fed "ab" and then "c\nd", this gives "abc" and keeps "d".
void NameListSplitter::feed(std::string_view bytes,
                            std::vector<ListedName>* names) {
  while (!bytes.empty()) {
    const size_t end = bytes.find(end_);
    if (end == std::string_view::npos) {
      pending_.append(bytes);
      return;
    }
    pending_.append(bytes.substr(0, end));
    complete(names);
    bytes.remove_prefix(end + 1);
  }
}

void NameListSplitter::finish(std::vector<ListedName>* names) {
  // A list that closes with its end byte leaves nothing pending, so no extra entry is counted.
  if (!pending_.empty()) complete(names);
}

void NameListSplitter::complete(std::vector<ListedName>* names) {
  // Counted before the empty check, so that messages give the real line: in "a\n\nb\n", "b" is
  // entry 3.
  ++entry_;
  // Tested on the joined name, not on the incoming piece, so a CR that ended one chunk is still
  // dropped when its LF opens the next.
  if (end_ == '\n' && !pending_.empty() && pending_.back() == '\r') {
    pending_.pop_back();
  }
  if (!pending_.empty()) names->push_back({std::move(pending_), entry_});
  pending_.clear();
}

namespace {

// "LABEL: WHAT", a message about one list.
std::string about(const std::string& label, std::string_view what) {
  std::string message = label;
  message.append(": ").append(what);
  return message;
}

bool is_utf8(std::string_view text) {
  Utf8Decoder decoder;
  bool bad = false;
  auto note = [&bad](Decoded d) { bad = bad || d.bad; };
  for (char c : text) decoder.feed(static_cast<unsigned char>(c), note);
  decoder.flush(note);
  return !bad;
}

// One list, read whole: its names in order, or false with `*err` set.
bool read_list(InputFile& file, bool null_separated, const std::string& label,
               const SystemText& text, Diagnostics& diag,
               std::deque<std::string>* names, std::string* err) {
  if (file.facts().kind == FileKind::kDirectory) {
    *err = about(label, "is a directory, not a list of names");
    return false;
  }
  NameListSplitter splitter(null_separated);
  std::vector<ListedName> found;
  // Empties `found` into `*names` after each chunk and once more after the splitter's finish;
  // false ends the whole list.
  auto take = [&]() {
    for (ListedName& name : found) {
      std::string where = null_separated ? "name " : "line ";
      where += std::to_string(name.entry);
      // Has to be tested apart from the encoding: NUL is valid UTF-8, so the check below would let
      // it through.
      if (!null_separated && name.text.find('\0') != std::string::npos) {
        // A list of `git ls-files -z` or `find -print0` read by lines.
        *err = about(label, where.append(" holds a NUL byte (names that end "
                                         "in NUL need --null)"));
        return false;
      }
      if (text.names_are_text() && !is_utf8(name.text)) {
        diag.program_error(
            about(label, where.append(" is not UTF-8; that name is skipped")));
        continue;
      }
      names->push_back(std::move(name.text));
    }
    found.clear();
    return true;
  };
  constexpr size_t kChunk = 64 * 1024;
  auto buffer = std::make_unique<char[]>(kChunk);
  while (true) {
    size_t got = 0;
    std::string why;
    if (!file.read(buffer.get(), kChunk, &got, &why)) {
      *err = about(label, why);
      return false;
    }
    if (got == 0) break;
    splitter.feed(std::string_view(buffer.get(), got), &found);
    if (!take()) return false;
    if (file.at_end()) break;
  }
  splitter.finish(&found);
  return take();
}

}  // namespace

bool read_name_lists(RunOptions& options, FileSystem& fs,
                     const SystemText& text, Diagnostics& diag,
                     NameLists* lists, std::string* err) {
  // Where each list's names begin in `lists->names`, and the end.
  std::vector<size_t> first(options.lists.size() + 1, 0);
  bool read_standard_input = false;
  for (size_t i = 0; i < options.lists.size(); ++i) {
    // List i owns the names from first[i] up to, not including, first[i + 1]. Lists of 2, 0 and 3
    // names give 0, 2, 2, 5.
    first[i] = lists->names.size();
    const std::string_view name = options.lists[i];
    // The name is the user's own: its control bytes are shown.
    const std::string label = "--files-from=" + visible_text(name);
    std::string why;
    std::unique_ptr<InputFile> file;
    if (name.empty()) {
      *err = "--files-from= names no file";
      return false;
    }
    if (name == "-") {
      if (read_standard_input) {
        *err = "--files-from=- is given twice; standard input is read once";
        return false;
      }
      read_standard_input = true;
      file = fs.open_standard_input(&why);
    } else {
      file = fs.open(std::string(name), OpenMode::kMayWait, &why);
    }
    if (!file) {
      *err = about(label, why);
      return false;
    }
    // Copied now because the file is handed over to close before the facts are used.
    const FileFacts facts = file->facts();
    const bool read = read_list(*file, options.null_separated, label, text,
                                diag, &lists->names, err);
    // Closed before the result is looked at, so a failed read also gives the file back.
    fs.close(std::move(file));
    if (!read) return false;
    if (facts.kind == FileKind::kPipe || facts.kind == FileKind::kSocket) {
      lists->read_up.push_back(facts);
    }
  }
  first[options.lists.size()] = lists->names.size();

  std::vector<InputStep> steps;
  steps.reserve(options.inputs.size() + lists->names.size());
  for (const InputStep& step : options.inputs) {
    if (step.kind != InputStep::Kind::kList) {
      steps.push_back(step);
      continue;
    }
    // A listed name is a name as it stands: never an option, never a
    // pattern, and taken as the user's own, like a typed one.
    for (size_t k = first[step.list]; k < first[step.list + 1]; ++k) {
      InputStep named;
      // Points into the deque, which is complete by now; adding to it would not have moved its
      // strings either, as growing a vector could.
      named.word = &lists->names[k];
      steps.push_back(named);
    }
  }
  // Reached only when every list was read; a failure leaves the steps as they were.
  options.inputs = std::move(steps);
  return true;
}

}  // namespace vellix
