/*
 * Reads a college from the data file, writes it back in the same layout, and passes lookups and
 * additions on to its units. The layout is the name, the number of departments and their blocks,
 * then the number of institutes and theirs; the constructor and write() must keep to the same
 * order. Most lookups go through anyUnit(), while additions compare unit names themselves and hand
 * the work to the first match.
 */
#include "list/college.h"

#include "base/arena.h"
#include "base/messages.h"
#include "list/addition.h"
#include "list/course.h"
#include "list/data_reader.h"
#include "list/department.h"
#include "list/institute.h"
#include "list/list_output.h"
#include "list/teacher.h"

College::College(DataReader& in, Arena& arena, TeacherRegistry& registry) {
  // readText() returns a view into the reader's buffer, which a later read may move or overwrite,
  // so the name is kept in the arena at once.
  name = arena.keep(in.readText(messages::noop("a college name")));
  const int32_t departmentCount = in.readNumber(messages::noop("the number of departments"));
  // The test of in.ok() ends the loop at the first failed read, however large the count. If the
  // file promises five departments and ends inside the third, the third stays in the list partly
  // read and the fourth is never begun. The constructor reports nothing itself, so the caller must
  // ask the reader.
  for (int32_t i = 0; i < departmentCount && in.ok(); ++i) {
    departments.push_back(arena.make<Department>(in, arena, registry));
  }
  const int32_t instituteCount = in.readNumber(messages::noop("the number of institutes"));
  for (int32_t i = 0; i < instituteCount && in.ok(); ++i) {
    institutes.push_back(arena.make<Institute>(in, arena, registry));
  }
}

College::~College() {
  destroyInOrder(departments);
  destroyInOrder(institutes);
}

void College::write(ListOutput& out) const {
  out.line(name);
  out.number(static_cast<int64_t>(departments.size()));
  for (const auto& department : departments) department->write(out);
  out.number(static_cast<int64_t>(institutes.size()));
  for (const auto& institute : institutes) institute->write(out);
}

void College::forEachCourse(const std::function<void(Course&)>& visit) const {
  for (const auto& department : departments) {
    for (const auto& course : department->courses) visit(*course);
  }
  for (const auto& institute : institutes) {
    for (const auto& course : institute->courses) visit(*course);
  }
}

// Department and Institute are separate types, so `found` is a generic lambda, compiled once for
// each. The lookups print as they find, so stopping at the first true also keeps a second match
// from being printed.
template <class Found>
bool College::anyUnit(Found found) const {
  for (const auto& department : departments) {
    if (found(*department)) return true;
  }
  for (const auto& institute : institutes) {
    if (found(*institute)) return true;
  }
  return false;
}

bool College::queryTeacher(std::string_view name, std::ostream& out) const {
  return anyUnit([&](const auto& unit) { return unit.queryTeacher(name, out); });
}

bool College::queryCourseByName(std::string_view name, std::ostream& out) const {
  return anyUnit([&](const auto& unit) { return unit.queryCourseByName(name, out); });
}

bool College::queryCourseByCode(std::string_view code, std::ostream& out) const {
  return anyUnit([&](const auto& unit) { return unit.queryCourseByCode(code, out); });
}

bool College::queryTeacherCourses(std::string_view name, std::ostream& out) const {
  // Every unit that has the teacher lists its record's courses, so the walk does not stop.
  bool found = false;
  for (const auto& department : departments) {
    // The call must not be joined to the flag as `found || ...`: after the first hit it would be
    // skipped, and later units would print nothing.
    if (department->queryTeacherCourses(name, out)) found = true;
  }
  for (const auto& institute : institutes) {
    if (institute->queryTeacherCourses(name, out)) found = true;
  }
  return found;
}

bool College::queryUnitCourses(std::string_view name, std::ostream& out) const {
  return anyUnit([&](const auto& unit) { return unit.queryUnitCourses(name, out); });
}

bool College::queryUnitTeachers(std::string_view name, std::ostream& out) const {
  return anyUnit([&](const auto& unit) { return unit.queryUnitTeachers(name, out); });
}

// The teacher is moved only in the branch of a matching unit, so after a false for want of a unit
// the caller still holds it and can offer it elsewhere.
bool College::addTeacherToUnit(std::string_view unitName, Owned<Teacher>& teacher) {
  for (const auto& department : departments) {
    if (department->hasName(unitName)) return department->appendTeacher(std::move(teacher));
  }
  for (const auto& institute : institutes) {
    if (institute->hasName(unitName)) return institute->appendTeacher(std::move(teacher));
  }
  return false;
}

bool College::addCourseToUnit(const Addition& course, Teacher* teacher, Arena& arena) {
  for (const auto& department : departments) {
    if (department->hasName(course.unitName)) {
      // The first unit of that name decides: if it answers false, no later unit of the same name
      // is tried.
      return department->appendNewCourse(course, teacher, arena);
    }
  }
  for (const auto& institute : institutes) {
    if (institute->hasName(course.unitName)) {
      return institute->appendNewCourse(course, teacher, arena);
    }
  }
  return false;
}
