#include "text/word_match.h"

#include "text/big5_characters.h"

namespace {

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
