// The list as one web page (courses --export html), for those who only read it: a department
// publishes it, and students open, search and print it with no program but a browser. The page
// needs no other file, font, script or network: its style and its few lines of script are in
// it, and its Content-Security-Policy lets nothing else run or load. Every name is text on it,
// never markup.
#ifndef COURSES_OPTIONS_HTML_EXPORT_H_
#define COURSES_OPTIONS_HTML_EXPORT_H_

#include <ostream>
#include <string>

class School;

// When the list was last changed and when it is exported, as the page dates them: local times
// "2026-12-17 21:05", each also as a machine reads it, "2026-12-17T21:05".
struct PageDates {
  std::string changed, changedMachine;
  std::string exported, exportedMachine;
};

// Writes `school` to `out` as a page in UTF-8: the school's name as title and heading, a table
// of contents, then each college and each of its units in the order of the file, with the
// unit's kind, name, teachers and a table of its courses, and a search box that keeps what
// holds every typed word; dated by `dates`. False, with nothing written and what stopped it in
// `failure`, when a name is not Big5; false with `failure` empty when writing to `out` failed.
bool exportPage(const School& school, const PageDates& dates, std::ostream& out,
                std::string& failure);

#endif  // COURSES_OPTIONS_HTML_EXPORT_H_
