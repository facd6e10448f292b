// The rule by which --find, and the exported page's search box, find a record by part of its
// name: a name matches when it holds every word, anywhere in it, ASCII letters in either case.
// Names and words are Big5, so a word is found only where a character of the name begins and
// ends: never from the second byte of a character, whose byte may be an ASCII letter or \.
// Other letters (Greek, full-width) keep their case, as the bytes are compared whole.
#ifndef COURSES_TEXT_WORD_MATCH_H_
#define COURSES_TEXT_WORD_MATCH_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class WordMatch {
 public:
  // `words` in Big5, none empty.
  explicit WordMatch(const std::vector<std::string>& words);

  // True when `name` holds every word.
  bool allIn(std::string_view name) const;
  // True when every word is held by one of `names` (a course's name or its code).
  bool allInAny(std::initializer_list<std::string_view> names) const;

  // True when `name` holds `word`, a word that is already folded().
  static bool holds(std::string_view name, std::string_view word);
  // `text` with each ASCII capital that is a character of its own (not a second byte) in
  // lower case.
  static std::string folded(std::string_view text);

 private:
  std::vector<std::string> words_;  // folded
};

#endif  // COURSES_TEXT_WORD_MATCH_H_
