// courses --check: the list loaded and its file read again, for a keeper who edited it by hand
// or a scheduled job that raises an alarm. It reads the data file of the current working
// directory and writes nothing.
#ifndef COURSES_OPTIONS_CHECK_OPTION_H_
#define COURSES_OPTIONS_CHECK_OPTION_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

class School;

// Checks the list; the exit status: 0 nothing to report, 1 the list cannot be read, or a
// finding was reported (remarks alone fail nothing).
int checkList(std::ostream& out, std::ostream& err);

// The check's report on `school`: a line of counts, then one line for each course whose
// teacher is not listed (with the line of its teacher's name where `lines` gives each
// course's, in the order of the file). The number of such courses.
size_t printCheck(const School& school, std::ostream& out,
                  const std::vector<uint32_t>* lines = nullptr);

#endif  // COURSES_OPTIONS_CHECK_OPTION_H_
