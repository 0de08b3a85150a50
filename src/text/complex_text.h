// Which characters need more than a glyph a cell: the right-to-left
// scripts, whose rows are reordered, and the scripts whose letters change
// shape with their neighbours, reorder or stack marks, which are shaped.
// A row of neither takes no call into the engines.
#pragma once

namespace vellix {

/// True for a letter of a right-to-left script (Hebrew, Arabic, Syriac,
/// Thaana, N'Ko and the rest to U+08FF, their presentation forms, the
/// historic scripts of the SMP's right-to-left blocks) or a control that
/// sets a direction.
inline bool sets_direction(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
         (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

/// True for a character of a script that a font's layout tables shape:
/// the right-to-left ones, the Brahmic scripts of India and South-East
/// Asia, Tibetan, Mongolian and the conjoining Hangul jamo.
inline bool needs_shaping(char32_t c) {
  // The CJK blocks and the Hangul syllables lie between the ranges below,
  // and are most of the text that is not Latin: answered first, they take
  // two compares, not twenty.
  if ((c >= 0x2070 && c < 0xA800) || (c >= 0xAB00 && c < 0xD7B0)) return false;
  return sets_direction(c) || (c >= 0x0900 && c <= 0x0DFF) ||
         (c >= 0x0E00 && c <= 0x109F) || (c >= 0x1100 && c <= 0x11FF) ||
         (c >= 0x1700 && c <= 0x18AF) || (c >= 0x1A00 && c <= 0x1CFF) ||
         (c >= 0xA800 && c <= 0xAAFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xD7B0 && c <= 0xD7FF) || (c >= 0x11000 && c <= 0x11FFF);
}

}  // namespace vellix
