/*
 * Turns the words after --find into a search and prints the matching records grouped by kind.
 * findInList() checks the words before it loads the list, so a bad command line ends with status 2
 * without the file being read. printFound() then walks the list, gathers rows and a count for each
 * kind in a Found, and prints them only after the walk, because each count stands above its rows.
 */
#include "options/find_option.h"

#include <cstddef>
#include <memory>

#include "base/messages.h"
#include "base/string_output.h"
#include "list/college.h"
#include "list/course.h"
#include "list/school.h"
#include "list/teacher.h"
#include "list/unit_walk.h"
#include "save/list_loading.h"
#include "text/typed_words.h"
#include "text/word_match.h"

namespace {

// The six blanks that part a row's fields, as the menu's rows have them.
const char kGap[] = "      ";

// The rows found of one kind, and how many.
struct Found {
  StringOutput rows;
  size_t count = 0;
};

// Writes `found` under `counted`, the line that counts it ("2 courses"), after an empty line
// if something came before.
void printKind(Found& found, const std::string& counted, bool& first, std::ostream& out) {
  // A kind without matches leaves `first` as it was, so the next kind printed still gets no empty
  // line above it.
  if (found.count == 0) return;
  if (!first) out << '\n';
  first = false;
  out << counted << ":\n" << found.rows.text();
}

// Tests each record by its own text alone: a unit that matches does not bring in its teachers or
// courses, and a teacher can be found in a unit that does not match. `Unit` is a template
// parameter because kLabel comes from the unit's type.
template <class Unit>
void findInUnit(const College& college, const Unit& unit, const WordMatch& match, Found& units,
                Found& teachers, Found& courses) {
  if (match.allIn(unit.name.view())) {
    ++units.count;
    units.rows << Unit::kLabel << unit.name << kGap << college.name << '\n';
  }
  for (const auto& teacher : unit.teachers) {
    if (!match.allIn(teacher->name.view())) continue;
    ++teachers.count;
    teachers.rows << kGap << teacher->name << Unit::kLabel << unit.name << kGap << college.name
                  << '\n';
  }
  for (const auto& course : unit.courses) {
    if (!match.allInAny({course->name.view(), course->code.view()})) continue;
    ++courses.count;
    course->printRowWithUnit(courses.rows);
  }
}

}  // namespace

bool printFound(const School& school, const WordMatch& match, std::ostream& out) {
  Found colleges, units, teachers, courses;
  // Colleges have a loop of their own: the walk below calls back once for each unit, so a college
  // with three units would be counted three times there.
  for (const auto& college : school.colleges) {
    if (!match.allIn(college->name.view())) continue;
    ++colleges.count;
    colleges.rows << kGap << college->name << '\n';
  }
  forEachUnit(school, [&](size_t, const College& college, const char*, const char*, size_t,
                          const auto& unit) {
    findInUnit(college, unit, match, units, teachers, courses);
  });
  bool first = true;
  using messages::trn;
  printKind(colleges, trn("{n} college", "{n} colleges", colleges.count), first, out);
  printKind(units, trn("{n} unit", "{n} units", units.count), first, out);
  printKind(teachers, trn("{n} teacher", "{n} teachers", teachers.count), first, out);
  printKind(courses, trn("{n} course", "{n} courses", courses.count), first, out);
  // `first` is still true only when all four counts were zero, and then nothing was written.
  return !first;
}

int findInList(const std::vector<std::string>& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words;
  size_t refused = 0;
  if (!typedWords(options, 1, words, refused)) {
    messages::say(err,
                  "courses: word {1} of --find holds a character that Big5 lacks, which no name "
                  "of the list holds\n",
                  refused);
    return 2;
  }
  for (const std::string& word : words) {
    if (!word.empty()) continue;
    messages::say(err,
                  "courses: --find takes words that are not empty: courses --find WORD...; see "
                  "courses --help\n");
    return 2;
  }
  if (words.empty()) {
    messages::say(err,
                  "courses: --find takes one word or more: courses --find WORD...; see courses "
                  "--help\n");
    return 2;
  }
  const std::unique_ptr<School> school = loadSchoolForOption(err);
  if (school == nullptr) return 1;
  if (!printFound(*school, WordMatch(words), out)) {
    std::string all;
    // Each word brings its own leading blank, so "a" and "b" give " a b", which follows the
    // message's colon directly.
    for (const std::string& word : words) all += ' ' + word;
    messages::say(err, "Nothing in vemo2.txt holds every word:{1}\n", all);
    return 1;
  }
  // Flushed before the test, so that a write that fails only now still gives status 1, although
  // records were found.
  out.flush();
  return out ? 0 : 1;
}
