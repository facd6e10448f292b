/*
 * Copies the words from `first` on and, only in a UTF-8 locale, converts them to Big5 one by one,
 * stopping at the first that fails.
 */
#include "text/typed_words.h"

#include <cstddef>
#include <utility>

#include "text/big5_text.h"
#include "text/terminal.h"

bool typedWords(const std::vector<std::string>& options, size_t first,
                std::vector<std::string>& words, size_t& refused) {
  words.assign(options.begin() + static_cast<std::ptrdiff_t>(first), options.end());
  if (!Terminal::localeSpeaksUtf8()) return true;
  Big5Text big5(Big5Text::Direction::kFromUtf8);
  for (size_t i = 0; i < words.size(); ++i) {
    std::string converted;
    // After a refusal the words before this one are already Big5, and this one and the rest still
    // UTF-8.
    if (!big5.append(words[i], converted)) {
      refused = i + 1;
      return false;
    }
    words[i] = std::move(converted);
  }
  return true;
}
