/*
 * Scans the text once from left to right, gathering one word per round until a blank outside a
 * stretch or the end of the text, so an unclosed stretch runs to the end.
 */
#include "cmdline/split_command_line.h"

namespace vellix {

std::vector<ArgWord> split_command_line(std::string_view name,
                                        std::string_view text) {
  name = up_to_nul(name);
  text = up_to_nul(text);

  std::vector<ArgWord> words;
  words.push_back({std::string(name), !name.empty() && name[0] == '"'});

  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && is_blank(text[i])) ++i;
    if (i == n) break;

    ArgWord word;
    bool in_stretch = false;
    while (i < n) {
      char c = text[i];
      if (c == '\\') {
        size_t run = 0;
        while (i < n && text[i] == '\\') {
          ++run;
          ++i;
        }
        if (i < n && text[i] == '"') {
          // Three backslashes before a double quote give one backslash and a literal quote; two
          // give one backslash.
          word.text.append(run / 2, '\\');
          if (run % 2 == 1) {
            word.text.push_back('"');
            ++i;
          }
          // With an even run the double quote is left for the next round,
          // where it opens or closes a stretch.
        } else {
          word.text.append(run, '\\');
        }
      } else if (c == '"') {
        in_stretch = !in_stretch;
        // Marks the word even when the stretch is empty, so "" still yields a word, empty but
        // quoted.
        word.quoted = true;
        ++i;
      } else if (is_blank(c) && !in_stretch) {
        break;
      } else {
        word.text.push_back(c);
        ++i;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace vellix
