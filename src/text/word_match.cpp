#include "text/word_match.h"

#include <vector>

#include "text/big5_characters.h"

namespace {

// Words up to this long are tried at each character of the name: at most this many bytes
// compared for each byte of it. A longer word is searched for in one pass.
constexpr size_t kShortWord = 64;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `word` (folded) stands at `at` in `name`, beginning and ending with characters of
// the name. Both begin on a character, so their lead bytes meet and their characters stay in
// step: only a byte that is a character of its own is folded.
bool standsAt(std::string_view name, size_t at, std::string_view word) {
  size_t k = 0;
  while (k < word.size()) {
    const size_t length = big5::characterLength(name, at + k);
    if (k + length > word.size()) return false;  // the word ends inside a character
    if (length == 2) {
      if (name[at + k] != word[k] || name[at + k + 1] != word[k + 1]) return false;
    } else if (lower(name[at + k]) != word[k]) {
      return false;
    }
    k += length;
  }
  return true;
}

// The same as trying `word` (folded, longer than kShortWord) at each character of `name`, in
// time that grows with the name's and the word's lengths added, not multiplied: a search of
// the folded name (Knuth, Morris and Pratt) in which a place counts where both ends of the
// word fall where characters of the name begin or end. The characters of a word that begins
// on a character stay in step with the name's, as their bytes are the same.
bool holdsLongWord(std::string_view name, std::string_view word) {
  const size_t size = name.size();
  std::vector<bool> starts(size + 1, false);  // where a character of the name begins, or ends
  for (size_t at = 0; at < size; at += big5::characterLength(name, at)) starts[at] = true;
  starts[size] = true;
  // For each length of a match so far, the longest shorter one that is also its end.
  std::vector<size_t> fallback(word.size() + 1, 0);
  for (size_t i = 1, k = 0; i < word.size(); ++i) {
    while (k > 0 && word[i] != word[k]) k = fallback[k];
    if (word[i] == word[k]) ++k;
    fallback[i + 1] = k;
  }
  for (size_t q = 0, k = 0; q < size; ++q) {
    const char c = starts[q] ? lower(name[q]) : name[q];  // a capital is folded where it begins
    while (k > 0 && c != word[k]) k = fallback[k];
    if (c == word[k]) ++k;
    if (k == word.size()) {
      if (starts[q + 1 - k] && starts[q + 1]) return true;
      k = fallback[k];
    }
  }
  return false;
}

}  // namespace

WordMatch::WordMatch(const std::vector<std::string>& words) {
  for (const std::string& word : words) words_.push_back(folded(word));
}

bool WordMatch::allIn(std::string_view name) const {
  for (const std::string& word : words_) {
    if (!holds(name, word)) return false;
  }
  return true;
}

bool WordMatch::allInAny(std::initializer_list<std::string_view> names) const {
  for (const std::string& word : words_) {
    bool held = false;
    for (const std::string_view name : names) held = held || holds(name, word);
    if (!held) return false;
  }
  return true;
}

bool WordMatch::holds(std::string_view name, std::string_view word) {
  if (word.empty()) return true;
  if (word.size() > kShortWord) return word.size() <= name.size() && holdsLongWord(name, word);
  for (size_t at = 0; at + word.size() <= name.size(); at += big5::characterLength(name, at)) {
    if (standsAt(name, at, word)) return true;
  }
  return false;
}

std::string WordMatch::folded(std::string_view text) {
  std::string lowered(text);
  for (size_t at = 0; at < lowered.size(); at += big5::characterLength(lowered, at)) {
    lowered[at] = lower(lowered[at]);
  }
  return lowered;
}
