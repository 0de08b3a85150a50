#include "command/run_options.h"

#include <algorithm>
#include <utility>

#include "text/visible_text.h"

namespace vellix {

namespace {

// A long option: the whole word, or for one that takes a value the word up
// to its "=" with the value's name for the help; what it sets.
struct LongOptionRule {
  std::string_view word;
  std::string_view value_name;
  std::string_view help;
  void (*apply)(RunOptions& options, std::string_view value);
};

void answer_with(RunOptions& options, LongOption option) {
  if (!options.answer) options.answer = option;
}

// The list's names join the steps where the option stands, so that a page
// length typed before it holds for them.
void add_list(RunOptions& options, std::string_view file) {
  if (options.lists.size() >= kMostLists) {
    if (options.refused.empty()) {
      options.refused = "more than 65535 --files-from= lists";
    }
    return;
  }
  InputStep step;
  step.kind = InputStep::Kind::kList;
  step.list = static_cast<uint16_t>(options.lists.size());
  options.inputs.push_back(step);
  options.lists.push_back(file);
}

// Notes an option that a PDF alone takes, the first for the message.
void pdf_only(RunOptions& options, std::string_view word) {
  if (options.pdf_only.empty()) options.pdf_only = word;
}

void set_tab_width(RunOptions& o, std::string_view value) {
  pdf_only(o, "--tab-width=");
  int width = 0;
  bool ok = !value.empty() && value.size() <= 2;
  for (char c : value) {
    if (c < '0' || c > '9') ok = false;
    if (ok) width = width * 10 + (c - '0');
  }
  if (ok && width >= 1 && width <= kMaxTabWidth) {
    o.tab_width = width;
  } else if (o.refused.empty()) {
    // The value is the user's own word: its control bytes are shown.
    o.refused = "--tab-width= takes a number of columns from 1 to 16, not '" +
                visible_text(value) + "'";
  }
}

// Adding an option is a field in RunOptions and a line here; its line in
// the help comes from here too.
constexpr LongOptionRule kLongOptions[] = {
    {"--pdf", "", "write the listing as a PDF, to a file or a pipe",
     [](RunOptions& o, std::string_view) { o.pdf = true; }},
    {"--paper=", "NAME", "lay the PDF out for letter or a4 paper",
     [](RunOptions& o, std::string_view v) { o.paper = std::string(v); }},
    {"--font=", "FILE", "draw the PDF in the font FILE (again: fallbacks)",
     [](RunOptions& o, std::string_view v) { o.fonts.emplace_back(v); }},
    {"--line-numbers", "", "print each line's number beside it in the PDF",
     [](RunOptions& o, std::string_view) { o.line_numbers = true; }},
    {"--files-from=", "FILE",
     "list the names in FILE, one a line (-: standard input)",
     [](RunOptions& o, std::string_view v) { add_list(o, v); }},
    {"--null", "", "with --files-from, names end in NUL, not line ends",
     [](RunOptions& o, std::string_view) { o.null_separated = true; }},
    {"--verbose", "", "with --pdf, say which font the PDF is drawn in",
     [](RunOptions& o, std::string_view) { o.verbose = true; }},
    {"--landscape", "", "turn the PDF's sheets a quarter (wide side across)",
     [](RunOptions& o, std::string_view) {
       o.landscape = true;
       pdf_only(o, "--landscape");
     }},
    {"--2up", "", "print two pages side by side on each landscape sheet",
     [](RunOptions& o, std::string_view) {
       o.two_up = true;
       pdf_only(o, "--2up");
     }},
    {"--duplex", "", "begin every file on the front of a sheet",
     [](RunOptions& o, std::string_view) {
       o.duplex = true;
       pdf_only(o, "--duplex");
     }},
    {"--tab-width=", "N", "put the PDF's tab stops every N columns (1-16, 8)",
     set_tab_width},
    {"--help", "", "write this help and exit",
     [](RunOptions& o, std::string_view) {
       answer_with(o, LongOption::kHelp);
     }},
    {"--version", "", "write the version and exit",
     [](RunOptions& o, std::string_view) {
       answer_with(o, LongOption::kVersion);
     }},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The name a word is compared under: a value option's word without its
// "=", and a typed word up to its first "=".
std::string_view option_name(std::string_view word) {
  return word.substr(0, word.find('='));
}

// More edits than this between a word and an option, and the word is not
// taken for a slip of the keys (so "-x", "--5" and "-" stay silent).
constexpr size_t kNearEdits = 2;

// The edits a word may be from an option named `name` and still be taken
// for it: one from a short name, where two would leave "--nul" a slip for
// "--2up", and two from a name of six letters or more.
size_t edits_allowed(std::string_view name) {
  return name.size() >= 2 + 6 ? kNearEdits : 1;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The edits between `a` and `b` (a letter put in, left out, changed, or two
// neighbours swapped), upper and lower case alike; kNearEdits + 1 for any
// number past kNearEdits.
size_t edits_between(std::string_view a, std::string_view b) {
  const size_t too_many = kNearEdits + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) >
      kNearEdits) {
    return too_many;
  }
  // Three rows of the table of edits between prefixes of `a` and of `b`.
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1),
      row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + !same});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return std::min(last[b.size()], too_many);
}

// The option of the table nearest to an ignored `word`, when it is a
// letter or two away as edits_allowed says (or differs only in case, or has
// a value a flag does not take); the first of the nearest.
std::optional<NearMiss> near_miss(std::string_view word) {
  const LongOptionRule* nearest = nullptr;
  size_t fewest = kNearEdits + 1;
  for (const LongOptionRule& rule : kLongOptions) {
    const std::string_view name = option_name(rule.word);
    size_t edits = edits_between(option_name(word), name);
    if (edits <= edits_allowed(name) && edits < fewest) {
      fewest = edits;
      nearest = &rule;
    }
  }
  if (nearest == nullptr) return std::nullopt;
  return NearMiss{std::string(word),
                  std::string(nearest->word).append(nearest->value_name)};
}

// The refusal of `word` when it is the name of an option that takes a
// value, typed without the "=" and the value.
std::string missing_value(std::string_view word) {
  for (const LongOptionRule& rule : kLongOptions) {
    if (!rule.value_name.empty() && word == option_name(rule.word)) {
      return std::string(word) + " takes its value after '=': " +
             std::string(rule.word).append(rule.value_name);
    }
  }
  return {};
}

// Applies `word` if it is one of the long options.
bool apply_long_option(RunOptions& options, std::string_view word) {
  for (const LongOptionRule& rule : kLongOptions) {
    if (rule.value_name.empty() ? word == rule.word
                                : word.starts_with(rule.word)) {
      rule.apply(options,
                 word.substr(rule.value_name.empty() ? word.size()
                                                     : rule.word.size()));
      return true;
    }
  }
  return false;
}

// The step for "-" and digits; nothing for any other word.
std::optional<InputStep> page_length_step(const std::string& word) {
  if (word.size() < 2 || !is_digit(word[1])) return std::nullopt;
  int32_t value = 0;
  for (size_t i = 1; i < word.size() && is_digit(word[i]); ++i) {
    value = value * 10 + (word[i] - '0');
    // Past the limit the exact value no longer matters; stop before overflow.
    if (value > kMaxLinesPerPage) break;
  }
  if (value < 1 || value > kMaxLinesPerPage) {
    return InputStep{&word, 0, InputStep::Kind::kRefused};
  }
  return InputStep{&word, value, InputStep::Kind::kPageLength};
}

}  // namespace

RunOptions read_run_options(const ArgumentList& args) {
  RunOptions options;
  // A step for every argument at most: made once, the list is never moved
  // as it grows over thousands of names.
  options.inputs.reserve(args.empty() ? 0 : args.size() - 1);
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i].text;
    if (word.empty() || word[0] != '-') {
      options.inputs.push_back(
          {&word, 0, InputStep::Kind::kName,
           args[i].found ? NameForm::kFound : NameForm::kTyped});
      continue;
    }
    // A found name such as "-60" or "--pdf" is a file's name, which no
    // option may be taken from; as a name that begins with "-" it is not
    // listed either.
    if (args[i].found) continue;
    if (apply_long_option(options, word)) continue;
    if (std::optional<InputStep> step = page_length_step(word)) {
      options.inputs.push_back(*step);
      continue;
    }
    if (std::string refusal = missing_value(word); !refusal.empty()) {
      if (options.refused.empty()) options.refused = std::move(refusal);
    } else if (std::optional<NearMiss> miss = near_miss(word)) {
      options.near_misses.push_back(std::move(*miss));
    }
  }
  return options;
}

std::string option_refusal(const RunOptions& options) {
  if (!options.refused.empty()) return options.refused;
  if (!options.pdf && !options.pdf_only.empty()) {
    std::string word(options.pdf_only);
    if (word.back() == '=') word.pop_back();
    return word + " is an option of the PDF listing; give --pdf with it";
  }
  return {};
}

void write_option_help(const std::function<void(std::string_view)>& put) {
  constexpr size_t kColumn = 21;
  put("Options:\n");
  auto line = [&](std::string_view option, std::string_view value,
                  std::string_view help) {
    std::string text = "  ";
    text.append(option).append(value);
    text.append(text.size() < kColumn ? kColumn - text.size() : 1, ' ');
    text.append(help).append("\n");
    put(text);
  };
  line("-n", "", "n lines per page, from 1 to 32767 (default is 55)");
  for (const LongOptionRule& rule : kLongOptions) {
    line(rule.word, rule.value_name, rule.help);
  }
  put("\nThe whole manual: man vellix\n");
}

}  // namespace vellix
