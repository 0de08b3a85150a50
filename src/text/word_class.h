// Where a word begins and ends, for the choice of its font: a word is a
// run of letters, marks and digits (and the joiners and selectors among
// them), ended by a blank, a control or punctuation, as Unicode's general
// categories class them. A run of symbols (emoji) also counts as a word.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace vellix {

enum class WordClass : uint8_t { kLetter, kSymbol, kBreak };

/// The characters of one class, first to last.
struct WordClassRun {
  char32_t first = 0;
  char32_t last = 0;
  WordClass kind = WordClass::kLetter;
};

}  // namespace vellix

#include "text/word_class_table.h"

namespace vellix {

/// The class of `c`.
inline WordClass word_class(char32_t c) {
  // The ideographs and Hangul syllables first: whole lines of them come
  // this way.
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3))
    return WordClass::kLetter;
  const auto* end = std::end(kWordClassRuns);
  const auto* run = std::upper_bound(
      std::begin(kWordClassRuns), end, c,
      [](char32_t v, const WordClassRun& r) { return v < r.first; });
  if (run == std::begin(kWordClassRuns)) return WordClass::kLetter;
  --run;
  return c <= run->last ? run->kind : WordClass::kLetter;
}

}  // namespace vellix
