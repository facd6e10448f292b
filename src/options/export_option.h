// courses --export FORMAT: the list of the current working directory written for other
// programs, on standard output: CSV of the courses or of the teachers for a spreadsheet, or a
// page to read, search and print in a browser. A list with a name that a format cannot hold
// writes nothing.
#ifndef COURSES_OPTIONS_EXPORT_OPTION_H_
#define COURSES_OPTIONS_EXPORT_OPTION_H_

#include <ostream>
#include <string>

// True when --export knows `format`: courses, teachers or html.
bool isExportFormat(const std::string& format);

// Exports the list in `format`, one that isExportFormat(); the exit status: 0 written, 1 the
// list could not be read or exported, or writing failed.
int exportList(const std::string& format, std::ostream& out, std::ostream& err);

#endif  // COURSES_OPTIONS_EXPORT_OPTION_H_
