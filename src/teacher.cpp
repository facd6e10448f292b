/*
 * Keeps a teacher's name and pointers to courses it does not delete, and prints them as a bare
 * name, a labelled line, a padded list row, or one row per course in the order appended.
 */
#include "teacher.h"

#include <iomanip>
#include <utility>

#include "course.h"
#include "data_reader.h"

Teacher::Teacher(DataReader& in) : name(in.readText("a teacher name")) {}

Teacher::Teacher(std::string name) : name(std::move(name)) {}

Teacher::~Teacher() = default;

void Teacher::appendCourse(Course* course) { courses.push_back(course); }

void Teacher::write(std::ostream& out) const { out << name << '\n'; }

bool Teacher::queryTeacher(const std::string& name, std::ostream& out) const {
  if (!hasName(name)) return false;
  printDetails(out);
  return true;
}

void Teacher::printDetails(std::ostream& out) const { out << "      教師姓名: " << name << '\n'; }

void Teacher::printCourses(std::ostream& out) const {
  out << "\n";
  for (const Course* course : courses) course->printRowWithUnit(out);
}

void Teacher::printListEntry(std::ostream& out) const {
  // The width counts bytes, not characters, and a longer name is printed whole.
  out << "         " << std::setw(10) << name << '\n';
}
