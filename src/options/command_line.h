// The command line: which option the words after the program's name ask for, and its help.
// Each option is a part of its own; this one only tells them apart and refuses what it does
// not know.
#ifndef COURSES_OPTIONS_COMMAND_LINE_H_
#define COURSES_OPTIONS_COMMAND_LINE_H_

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Carries out the command line's options (the words after the program's name); the exit
// status: 0 done, 1 the data file could not be read, exported or saved, or (--find) nothing
// was found, 2 options it does not know. `in` answers what an option asks a person who types
// at a terminal (`typed`).
int runOptions(const std::vector<std::string>& options, std::istream& in, bool typed,
               std::ostream& out, std::ostream& err);

#endif  // COURSES_OPTIONS_COMMAND_LINE_H_
