// The options for the kept versions of the list in the current working directory: courses
// --history lists them, --history N shows what version N holds that the list does not, and the
// reverse, and --restore N makes version N the list again.
#ifndef COURSES_OPTIONS_HISTORY_OPTIONS_H_
#define COURSES_OPTIONS_HISTORY_OPTIONS_H_

#include <istream>
#include <ostream>
#include <string>

// Lists the versions, newest first, one line each; exit status 0, or 1 when the history
// cannot be read.
int listVersions(std::ostream& out, std::ostream& err);

// Shows version `number` against the list now: exit status 0 shown, 1 no such version or one
// that cannot be read, 2 a `number` that is not a version's number.
int showVersion(const std::string& number, std::ostream& out, std::ostream& err);

// Restores version `number`, after asking once when `typed` (a person answers on `in`); exit
// status 0 restored, 1 nothing was restored, 2 a `number` that is not a version's number.
int restoreVersion(const std::string& number, std::istream& in, bool typed, std::ostream& out,
                   std::ostream& err);

#endif  // COURSES_OPTIONS_HISTORY_OPTIONS_H_
