/*
 * Checks the rules that decide, from the kind and identity of a file, how it is handled: whether
 * it can be read a second time, whether output to it goes out print by print, and whether an input
 * is really the program's own output. The last test goes through ListingInputs, which wraps a file
 * system and gives a reason for each input it refuses.
 */
#include "listing/input_policy.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_host.h"

namespace vellix {
namespace {

using testing::MemoryHost;

TEST(InputPolicyTest, WhatEachKindIsReadAndWrittenAs) {
  struct Case {
    FileKind kind;
    bool read_twice;
    bool each_print;
  };
  // The two answers are independent: a character device can be read twice and is written print by
  // print, a pipe is neither, and a terminal is only the second.
  const Case cases[] = {
      {FileKind::kRegular, true, false},  {FileKind::kDirectory, true, false},
      {FileKind::kPipe, false, false},    {FileKind::kSocket, false, false},
      {FileKind::kTerminal, false, true}, {FileKind::kCharDevice, true, true},
      {FileKind::kOther, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(can_be_read_twice(c.kind), c.read_twice);
    EXPECT_EQ(writes_each_print(c.kind), c.each_print);
  }
}

TEST(InputPolicyTest, OutputItselfIsTheSameFileOrPipeButNotATerminal) {
  const FileIdentity one{true, 1, 7};
  const FileIdentity other{true, 1, 8};
  struct Case {
    FileKind kind;
    FileIdentity input;
    FileIdentity output;
    bool refused;
  };
  // Terminals and character devices may be input and output at once, so equal identities do not
  // refuse them. A default FileIdentity matches nothing, not even another default one, so files
  // whose identity is not known are let through.
  const Case cases[] = {
      {FileKind::kRegular, one, one, true},
      {FileKind::kPipe, one, one, true},
      {FileKind::kSocket, one, one, true},
      {FileKind::kTerminal, one, one, false},
      {FileKind::kCharDevice, one, one, false},
      {FileKind::kRegular, one, other, false},
      {FileKind::kRegular, one, FileIdentity{}, false},
      {FileKind::kRegular, FileIdentity{}, FileIdentity{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(is_output_itself({c.kind, c.input}, {c.kind, c.output}),
              c.refused);
  }
}

TEST(InputPolicyTest, ListingInputsRefuseDirectoriesAndTheOutputFile) {
  MemoryHost h;
  const FileIdentity out_id{true, 3, 42};
  h.fs.add("dir", "");
  h.fs.files["dir"].kind = FileKind::kDirectory;
  h.fs.add("out.prn", "listing so far");
  h.fs.files["out.prn"].identity = out_id;
  h.fs.add("fifo", "x");
  h.fs.files["fifo"].kind = FileKind::kPipe;
  h.fs.files["fifo"].identity = out_id;
  h.fs.add("tty", "typed");
  h.fs.files["tty"].kind = FileKind::kTerminal;
  h.fs.files["tty"].identity = out_id;
  const FileIdentity err_id{true, 9, 5};
  h.fs.add("stderr", "");
  h.fs.files["stderr"].kind = FileKind::kPipe;
  h.fs.files["stderr"].identity = err_id;
  h.fs.add("a.c", "text");
  h.fs.files["a.c"].identity = FileIdentity{true, 3, 43};

  ListingInputs inputs(h.fs, {FileKind::kRegular, out_id},
                       {FileKind::kPipe, err_id});
  struct Case {
    std::string name;
    std::string error;  // empty: opens
  };
  // fifo has the output's identity but not its kind and is still refused; tty has it too and opens
  // because it is a terminal. The second set of facts guards the error stream in the same way.
  const Case cases[] = {
      {"dir", "Permission denied"},
      {"out.prn", "input file is output file"},
      {"fifo", "input file is output file"},
      {"stderr", "input file is output file"},
      {"tty", ""},
      {"a.c", ""},
      {"missing", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    auto in = inputs.open(c.name, OpenMode::kMayWait, &err);
    EXPECT_EQ(in != nullptr, c.error.empty());
    EXPECT_EQ(err, c.error);
  }
}

}  // namespace
}  // namespace vellix
