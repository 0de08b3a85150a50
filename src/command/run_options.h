// The run's options, read in one walk of the arguments: the long options
// ("--help", "--version", "--pdf" and the PDF's settings) and, in the order
// they stood, the names to count and the page lengths to count them at.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/argument_list.h"
#include "host/files.h"

namespace vellix {

/// A long option that answers on standard output and ends the run before
/// anything is listed.
enum class LongOption { kHelp, kVersion };

/// One step of the counting walk, in the order the arguments stood.
struct InputStep {
  enum class Kind : uint8_t {
    kName,        ///< `text` is a name to count
    kPageLength,  ///< `lines_per_page` holds for the names after it
    kRefused,     ///< `text` is a page length outside 1 to 32767
    kList,        ///< the names of RunOptions::lists[list] stand here
  };
  /// The word as it stood: an entry of the argument list the steps were
  /// read from, which outlives them. Held by its address, not copied: a
  /// step for each of 10,000 names stays small.
  const std::string* word = nullptr;
  int32_t lines_per_page = 0;
  Kind kind = Kind::kName;
  /// How a name is opened: as found when a directory search reported it.
  NameForm form = NameForm::kTyped;
  /// For kList, which of RunOptions::lists; it fits where the step had
  /// room to spare.
  uint16_t list = 0;
  const std::string& text() const { return *word; }
};

/// Columns between tab stops in a PDF unless "--tab-width=" says otherwise,
/// and the most it takes: wider stops leave a line little room.
inline constexpr int kDefaultTabWidth = 8;
inline constexpr int kMaxTabWidth = 16;

/// A typed word that begins with "-", is no option and is a letter or two
/// from one: ignored, as every such word is, but named on standard error.
struct NearMiss {
  std::string word;
  std::string option;  ///< as the help gives it: "--pdf", "--paper=NAME"
};

/// What the user asked of this run. Only words the user typed are options:
/// a name a directory search found for a pattern never is one.
struct RunOptions {
  /// The first of "--help" and "--version".
  std::optional<LongOption> answer;
  bool pdf = false;
  /// Every "--font=FILE", in order.
  std::vector<std::string> fonts;
  /// The last "--paper=NAME".
  std::optional<std::string> paper;
  /// "--line-numbers": each line's number beside it in the PDF.
  bool line_numbers = false;
  /// "--verbose": say on standard error which font the PDF is set in.
  bool verbose = false;
  /// "--landscape": the PDF's sheets turned a quarter.
  bool landscape = false;
  /// "--2up": two listing pages side by side on each landscape sheet.
  bool two_up = false;
  /// "--duplex": every file of the PDF begins on the front of a sheet.
  bool duplex = false;
  /// "--tab-width=N": the columns between the PDF's tab stops.
  int tab_width = kDefaultTabWidth;
  /// The first option given that only a PDF takes, for the message when
  /// "--pdf" is not given; empty when there is none.
  std::string_view pdf_only;
  /// Why an option was refused, the first such ("--paper" without its
  /// value); empty when none was. The run then stops before anything is
  /// written.
  std::string refused;
  std::vector<NearMiss> near_misses;
  std::vector<InputStep> inputs;
  /// Every "--files-from=FILE", in order ("-" is standard input); views of
  /// the argument list's words.
  std::vector<std::string_view> lists;
  /// "--null": the lists' names end in NUL bytes rather than line ends.
  bool null_separated = false;
};

/// The most "--files-from=" lists one run reads.
inline constexpr size_t kMostLists = 65535;

/// The longest page the option "-n" sets, in lines; the shortest is 1.
inline constexpr int64_t kMaxLinesPerPage = 32767;

/// Walks args[1] onward once. A word that begins with "-" is a long option
/// of the table in run_options.cpp, or "-" and digits (a page length: the
/// digits up to the first other character, refused outside 1 to 32767), or
/// else ignored; so is a found name that begins with "-" (such a name is
/// never an option, and never listed). Every other word is a name to count.
/// An option that takes a value, typed without its "=" ("--paper a4"), is
/// refused; an ignored word a letter or two from an option is a near miss.
/// The steps refer to `args`, which must outlive them.
RunOptions read_run_options(const ArgumentList& args);
RunOptions read_run_options(ArgumentList&& args) = delete;

/// Why `options` cannot be run, for the message before anything is
/// written: a refused value, or an option of the PDF without "--pdf";
/// empty when they can.
std::string option_refusal(const RunOptions& options);

/// Hands `put` the lines that list the options for "--help", one by one.
void write_option_help(const std::function<void(std::string_view)>& put);

}  // namespace vellix
