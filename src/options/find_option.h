// courses --find WORD...: every record of the list of the current working directory whose
// name holds every word, for those who know part of a name (the menu's lookups take a whole
// name and show the first match only). It reads the list and writes nothing.
#ifndef COURSES_OPTIONS_FIND_OPTION_H_
#define COURSES_OPTIONS_FIND_OPTION_H_

#include <ostream>
#include <string>
#include <vector>

class School;
class WordMatch;

// Finds the words of `options` ("--find" and the words); the exit status: 0 something was
// found, 1 nothing was (one line on `err` says so) or the list cannot be read, 2 no word, or
// a word that is not Big5 text.
int findInList(const std::vector<std::string>& options, std::ostream& out, std::ostream& err);

// Writes the records of `school` that `match` finds, grouped by kind, each kind under a line
// that counts them, in the order of the file: colleges; units with their kind and college;
// teachers with their unit and college; courses (by name or code) as the menu's course row and
// unit. False, with nothing written, when it finds nothing.
bool printFound(const School& school, const WordMatch& match, std::ostream& out);

#endif  // COURSES_OPTIONS_FIND_OPTION_H_
