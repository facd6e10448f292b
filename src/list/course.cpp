/*
 * Holds a course's fields and its tie to a teacher, which for a course read from the file starts
 * as a name and may become a pointer. findTeacher() swaps the name in `link_` for the pointer, and
 * joinTeacher() then enters the course in that teacher's list. Writing and printing take the name
 * from teacherName(), which works in either state.
 */
#include "list/course.h"

#include <iomanip>

#include "base/arena.h"
#include "base/messages.h"
#include "list/data_reader.h"
#include "list/department.h"
#include "list/institute.h"
#include "list/list_output.h"
#include "list/teacher.h"
#include "list/teacher_registry.h"

Course::Course(DataReader& in, Arena& arena, Department* department, Institute* institute)
    : unit_(unitOf(department, institute)) {
  // The order of the five reads must match write(). Each text is kept before the next read, which
  // may move the reader's buffer.
  name = arena.keep(in.readText(messages::noop("a course name")));
  code = arena.keep(in.readText(messages::noop("a course code")));
  year = in.readNumber(messages::noop("a year"));
  semester = in.readNumber(messages::noop("a semester"));
  link_.name = arena.keep(in.readText(messages::noop("the name of a course's teacher")));
}

Course::Course(Name name, Name code, Teacher* teacher, int32_t year, int32_t semester,
               Department* department, Institute* institute)
    : semester(semester), year(year), code(code), name(name), unit_(unitOf(department, institute)) {
  // `teacher` must not be null, since linkTo() marks the course as linked whatever it is given.
  // The teacher's own list is not touched here.
  linkTo(teacher);
}

Course::~Course() = default;

Name Course::teacherName() const {
  const Teacher* linked = teacher();
  return linked != nullptr ? linked->name : link_.name;
}

void Course::prefetchTeacherName() const {
  // Finding the name's place reads the teacher's record, so the record should have been asked for
  // earlier: visitInOrder() at i = 20 asks for the name of course 28, whose record it asked for at
  // i = 12.
  if ((unit_ & kLinked) != 0) __builtin_prefetch(link_.teacher->name.place());
}

void Course::prefetchTeachersList() const {
  if ((unit_ & kLinked) == 0) return;
  const std::vector<Course*>& list = link_.teacher->courses;
  // The address is just past the last entry, where the next one is written; the 1 asks for the
  // memory for writing.
  __builtin_prefetch(list.data() + list.size(), 1);
}

void Course::findTeacher(TeacherRegistry& registry, uint32_t hash) {
  // Only for an unlinked course: `link_` is a union, and once linked its bytes are a pointer and
  // no longer a name.
  if (Teacher* found = registry.findFirstCounting(link_.name, hash)) linkTo(found);
}

void Course::joinTeacher() {
  if (Teacher* linked = teacher()) linked->appendCourse(this);
}

void Course::write(ListOutput& out) const {
  out.line(name);
  out.line(code);
  out.number(year);
  out.number(semester);
  out.line(teacherName());
}

bool Course::queryCourseByName(std::string_view name, std::ostream& out) const {
  // The parameter hides the member, so without `this->` the key would be compared with itself.
  if (this->name != name) return false;
  out << '\n';
  printDetails(out);
  return true;
}

bool Course::queryCourseByCode(std::string_view code, std::ostream& out) const {
  if (this->code != code) return false;
  out << '\n';
  printDetails(out);
  return true;
}

void Course::printDetails(std::ostream& out) const {
  out << "      課程名稱: " << name << '\n';
  out << "        課號: " << code << '\n';
  out << "        課程年度: " << year << '\n';
  out << "        課程學期: " << semester << '\n';
  out << "        授課教師: " << teacherName() << '\n';
}

void Course::printRow(std::ostream& out) const {
  out << "      " << std::setw(16) << name << std::setw(10) << code << std::setw(5) << year
      << std::setw(5) << semester << std::setw(10) << teacherName();
}

void Course::printRowWithUnit(std::ostream& out) const {
  printRow(out);
  // department() is null exactly when the unit is an institute, so the other branch needs no test
  // of its own.
  if (Department* unit = department()) {
    unit->printNameTail(out);
  } else {
    institute()->printNameTail(out);
  }
}
