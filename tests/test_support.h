// Verbs shared by the in-process tests: load a university from text, save it, and hold a
// scripted dialogue with it.
#ifndef COURSES_TESTS_TEST_SUPPORT_H_
#define COURSES_TESTS_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include "list/school.h"

// The menu exactly as the program shows it.
extern const char kMenu[];

// A small university of two colleges that exercises the lookups: field widths, units of the
// same name, teachers of the same name, links across units and colleges, an orphan course and
// an empty unit. Its saved form is the text itself.
extern const char kCampus[];
// One college: a department with two teachers and two courses, an institute with a teacher.
extern const char kOneCollege[];

// The sample university of examples/vemo2.txt.
std::string sampleUniversity();

// Malformed data files, each with the report of the line at fault.
struct Malformed {
  const char* name;
  const char* file;
  const char* failure;
};
extern const std::vector<Malformed> kMalformed;

// The school that `text` holds; null when it does not load, with the reason in `failure`.
std::unique_ptr<School> load(const std::string& text, std::string* failure = nullptr);

// The data file that `school` saves.
std::string saved(const School& school);

// Runs the menu until the input ends, with `input` as the user's typing; the output. The
// typing must not save.
std::string converse(School& school, const std::string& input);

// The data file that the school of `file` saves after `typed` (which must not save itself).
std::string savedAfter(const std::string& file, const std::string& typed);

// The menu, then `afterChoice` as printed after the user's choice: one round of the dialogue.
std::string round(const std::string& afterChoice);

#endif  // COURSES_TESTS_TEST_SUPPORT_H_
