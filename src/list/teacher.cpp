/*
 * Keeps a teacher's name and borrowed courses, and prints them for lookups and lists.
 */
#include "list/teacher.h"

#include <iomanip>

#include "base/arena.h"
#include "base/messages.h"
#include "list/course.h"
#include "list/data_reader.h"
#include "list/list_output.h"

Teacher::Teacher(DataReader& in, Arena& arena)
    : name(arena.keep(in.readText(messages::noop("a teacher name")))) {}

Teacher::Teacher(Name name) : name(name) {}

// Frees the list of pointers, not the courses, which belong to their units.
Teacher::~Teacher() = default;

void Teacher::appendCourse(Course* course) { courses.push_back(course); }

void Teacher::write(ListOutput& out) const { out.line(name); }

bool Teacher::queryTeacher(std::string_view name, std::ostream& out) const {
  // The parameter hides the member of the same name; hasName() compares it with the member.
  if (!hasName(name)) return false;
  printDetails(out);
  return true;
}

void Teacher::printDetails(std::ostream& out) const { out << "      教師姓名: " << name << '\n'; }

// A teacher without courses gives just the empty line.
void Teacher::printCourses(std::ostream& out) const {
  out << "\n";
  for (const Course* course : courses) course->printRowWithUnit(out);
}

void Teacher::printListEntry(std::ostream& out) const {
  out << "         " << std::setw(10) << name << '\n';
}
