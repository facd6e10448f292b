#include "text/typed_words.h"

#include <filesystem>

#include "files/native_path.h"
#include "text/big5_text.h"

bool typedWords(const std::vector<std::string>& options, size_t first,
                std::vector<std::string>& words, size_t& refused) {
  words.assign(options.begin() + static_cast<std::ptrdiff_t>(first), options.end());
  const std::vector<std::filesystem::path> wide = systemCommandLine();
  // Only the words of this very command line; a caller's own words (a test's) are Big5.
  if (wide.size() != options.size() + 1) return true;
  for (size_t i = 0; i < words.size(); ++i) {
    if (!Big5Text::wideToBig5(wide[first + 1 + i].native(), words[i])) {
      refused = i + 1;
      return false;
    }
  }
  return true;
}
