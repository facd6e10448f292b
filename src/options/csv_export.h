// The list as CSV for a spreadsheet (courses --export courses, --export teachers): one row for
// each course, or each teacher, with its unit and college, in the order of the file.
#ifndef COURSES_OPTIONS_CSV_EXPORT_H_
#define COURSES_OPTIONS_CSV_EXPORT_H_

#include <ostream>
#include <string>

class School;

// Writes the courses, or the teachers, of `school` to `out` as CSV for a spreadsheet: UTF-8
// after a byte order mark, RFC 4180 with a header row, and a ' before a text that would run as
// a formula. False, with nothing written and what stopped it in `failure`, when a name is not
// Big5; false with `failure` empty when writing to `out` failed.
bool exportCourses(const School& school, std::ostream& out, std::string& failure);
bool exportTeachers(const School& school, std::ostream& out, std::string& failure);

#endif  // COURSES_OPTIONS_CSV_EXPORT_H_
