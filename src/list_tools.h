// The program's options, for the list outside the menu: check a hand-edited data file, export
// it for a spreadsheet, and correct it in an editor. Each reads the data file of the current
// working directory as the dialogue does and shows no menu; only the edit writes the file.
#ifndef COURSES_LIST_TOOLS_H_
#define COURSES_LIST_TOOLS_H_

#include <istream>
#include <ostream>
#include <string>
#include <vector>

class School;

// Carries out the command line's options (the words after the program's name); the exit
// status: 0 done, 1 the data file could not be read, exported or saved, 2 options it does not
// know. `in` answers what an edit asks a person who types at a terminal (`typed`).
int runOptions(const std::vector<std::string>& options, std::istream& in, bool typed,
               std::ostream& out, std::ostream& err);

// "3 colleges, 9 units, 30 teachers, 60 courses": the size of `school`, with no line end.
void printSize(const School& school, std::ostream& out);
// "every course names a listed teacher", or how many do not and one line for each; the
// number of such courses.
size_t printUnlisted(const School& school, std::ostream& out);

// The check's report on `school`: a line of counts, then one line for each course whose
// teacher is not listed. The number of such courses.
size_t printCheck(const School& school, std::ostream& out);

// The check's report on the names of the data file `file` that are not text a person can be
// shown: a name whose bytes are not whole Big5 characters, or that holds a control byte, each
// with its record and its line in the file; nothing when there are none. `file` must be a data
// file that loads. The number of such findings.
size_t printBrokenNames(std::istream& file, std::ostream& out);

// The report, for an edit that cannot begin, on the names of the data file `file` that its
// text form cannot hold: those that are not Big5 that comes back the same from UTF-8, each
// with its record and its line; nothing when there are none. The number of such names.
size_t printUneditableNames(std::istream& file, std::ostream& out);

// Writes the courses, or the teachers, of `school` to `out` as CSV for a spreadsheet: UTF-8
// after a byte order mark, RFC 4180 with a header row, and a ' before a text that would run as
// a formula. False, with nothing written and what stopped it in `failure`, when a name is not
// Big5; false with `failure` empty when writing to `out` failed.
bool exportCourses(const School& school, std::ostream& out, std::string& failure);
bool exportTeachers(const School& school, std::ostream& out, std::string& failure);

#endif  // COURSES_LIST_TOOLS_H_
