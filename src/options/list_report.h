// What the options say of a loaded list: its size, and the courses whose teacher is not
// listed. The check and the edit both tell them.
#ifndef COURSES_OPTIONS_LIST_REPORT_H_
#define COURSES_OPTIONS_LIST_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class School;

// `seconds` since 1970 in the local time zone, as `format` (strftime's) writes it; empty when
// the time cannot be had.
std::string localTime(int64_t seconds, const char* format);

// "1 course", "2 courses": `count` of `noun`, whose plural takes an s.
std::string counted(size_t count, const char* noun);

// "3 colleges, 9 units, 30 teachers, 60 courses": the size of `school`, with no line end.
void printSize(const School& school, std::ostream& out);

// "every course names a listed teacher", or how many do not and one line for each, with the
// line of its teacher's name where `lines` gives each course's, in the order of the file; the
// number of such courses.
size_t printUnlisted(const School& school, std::ostream& out,
                     const std::vector<uint32_t>* lines = nullptr);

#endif  // COURSES_OPTIONS_LIST_REPORT_H_
