#include "text/typed_words.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "text/big5_text.h"

namespace {

// The system's own words of this program's command line, the program's name first; empty
// where it does not give them.
std::vector<std::wstring> wideCommandLine() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return {};
  std::vector<std::wstring> line(words, words + count);
  LocalFree(words);
  return line;
}

}  // namespace

bool typedWords(const std::vector<std::string>& options, size_t first,
                std::vector<std::string>& words, size_t& refused) {
  words.assign(options.begin() + static_cast<std::ptrdiff_t>(first), options.end());
  const std::vector<std::wstring> wide = wideCommandLine();
  // Only the words of this very command line; a caller's own words (a test's) are Big5.
  if (wide.size() != options.size() + 1) return true;
  for (size_t i = 0; i < words.size(); ++i) {
    if (!Big5Text::wideToBig5(wide[first + 1 + i], words[i])) {
      refused = i + 1;
      return false;
    }
  }
  return true;
}
