// The steps that a Department and an Institute share. The two are separate classes of the same
// shape (a name, the teachers and the courses that the unit owns) that differ only in the label
// they print, so each step is written once here for either kind of unit.
#ifndef COURSES_LIST_UNIT_STEPS_H_
#define COURSES_LIST_UNIT_STEPS_H_

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "base/arena.h"
#include "base/messages.h"
#include "list/addition.h"
#include "list/course.h"
#include "list/data_reader.h"
#include "list/department.h"
#include "list/institute.h"
#include "list/list_output.h"
#include "list/teacher.h"
#include "list/teacher_registry.h"

namespace unit_steps {

// The most courses whose room a unit takes at once, whatever its count says.
inline constexpr int32_t kMostReserved = 1 << 16;

// A course names its owner through one of two links, the one for its kind of unit.
inline Department* owningDepartment(Department* unit) { return unit; }
inline Department* owningDepartment(Institute*) { return nullptr; }
inline Institute* owningInstitute(Department*) { return nullptr; }
inline Institute* owningInstitute(Institute* unit) { return unit; }

// Reads the unit's block: its name, its teachers (each also entered in `registry`) and its
// courses, all made in `arena`. `what` names the unit's name line for the failure report.
template <class Unit>
void read(Unit& unit, DataReader& in, Arena& arena, TeacherRegistry& registry, const char* what) {
  unit.name = arena.keep(in.readText(what));
  const int32_t teacherCount = in.readNumber(messages::noop("the number of teachers"));
  for (int32_t i = 0; i < teacherCount && in.ok(); ++i) {
    unit.teachers.push_back(arena.make<Teacher>(in, arena));
    registry.append(unit.teachers.back().get());
  }
  const int32_t courseCount = in.readNumber(messages::noop("the number of courses"));
  // At its size, but for a count no file of this size could hold: that one grows as read.
  if (courseCount > 0) unit.courses.reserve(std::min(courseCount, kMostReserved));
  for (int32_t i = 0; i < courseCount && in.ok(); ++i) {
    unit.courses.push_back(
        arena.make<Course>(in, arena, owningDepartment(&unit), owningInstitute(&unit)));
  }
}

template <class Unit>
void write(const Unit& unit, ListOutput& out) {
  out.line(unit.name);
  out.number(static_cast<int64_t>(unit.teachers.size()));
  for (const auto& teacher : unit.teachers) teacher->write(out);
  out.number(static_cast<int64_t>(unit.courses.size()));
  Course::visitInOrder(unit.courses, [&](const Course& course) { course.write(out); });
}

template <class Unit>
void printLabelLine(const Unit& unit, std::ostream& out) {
  out << Unit::kLabel << unit.name << '\n';
}

// The first teacher named `name` prints its details, then the unit its label line.
template <class Unit>
bool queryTeacher(const Unit& unit, std::string_view name, std::ostream& out) {
  for (const auto& teacher : unit.teachers) {
    if (teacher->queryTeacher(name, out)) {
      printLabelLine(unit, out);
      out << '\n';
      return true;
    }
  }
  return false;
}

// The first course for which `query` (by name or by code) finds the key prints itself, then
// the unit its label line.
template <class Unit>
bool queryCourse(const Unit& unit, std::string_view key, std::ostream& out,
                 bool (Course::*query)(std::string_view, std::ostream&) const) {
  for (const auto& course : unit.courses) {
    if (((*course).*query)(key, out)) {
      printLabelLine(unit, out);
      out << '\n';
      return true;
    }
  }
  return false;
}

template <class Unit>
bool queryTeacherCourses(const Unit& unit, std::string_view name, std::ostream& out) {
  for (const auto& teacher : unit.teachers) {
    if (teacher->hasName(name)) {
      teacher->printCourses(out);
      return true;
    }
  }
  return false;
}

template <class Unit>
bool queryUnitCourses(const Unit& unit, std::string_view name, std::ostream& out) {
  if (!unit.hasName(name)) return false;
  out << '\n';
  printLabelLine(unit, out);
  for (const auto& course : unit.courses) {
    course->printRow(out);
    out << '\n';
  }
  out << '\n';
  return true;
}

template <class Unit>
bool queryUnitTeachers(const Unit& unit, std::string_view name, std::ostream& out) {
  if (!unit.hasName(name)) return false;
  out << '\n';
  printLabelLine(unit, out);
  for (const auto& teacher : unit.teachers) teacher->printListEntry(out);
  out << '\n';
  return true;
}

template <class Unit>
void printNameTail(const Unit& unit, std::ostream& out) {
  out << "      " << unit.name << '\n';
}

template <class Unit>
bool appendNewCourse(Unit& unit, const Addition& course, Teacher* teacher, Arena& arena) {
  unit.courses.push_back(arena.make<Course>(arena.keep(course.name), arena.keep(course.code),
                                            teacher, course.year, course.semester,
                                            owningDepartment(&unit), owningInstitute(&unit)));
  teacher->appendCourse(unit.courses.back().get());
  return true;
}

}  // namespace unit_steps

#endif  // COURSES_LIST_UNIT_STEPS_H_
