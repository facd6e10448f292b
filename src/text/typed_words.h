// The words a person typed on the command line, as the program's Big5. On POSIX they come in
// the locale's encoding: UTF-8 is turned into Big5, any other is taken as it is (a Big5 locale
// already is; the C locale is bytes). On Windows they are taken from the system's own UTF-16
// command line, never through the ANSI code page. The platform's side stands in
// typed_words_posix.cpp and typed_words_windows.cpp.
#ifndef COURSES_TEXT_TYPED_WORDS_H_
#define COURSES_TEXT_TYPED_WORDS_H_

#include <cstddef>
#include <string>
#include <vector>

// `options` (the command line after the program's name) from its `first`-th word on, in
// Big5, into `words`. False when one of them holds a character that Big5 lacks, or is not
// text in the locale's encoding: `refused` is then its place among those words, 1 for the
// first.
bool typedWords(const std::vector<std::string>& options, size_t first,
                std::vector<std::string>& words, size_t& refused);

#endif  // COURSES_TEXT_TYPED_WORDS_H_
