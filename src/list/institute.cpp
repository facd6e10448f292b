/*
 * Gives an institute its reading, writing, lookups and additions by passing itself to unit_steps;
 * the label and the field name for failures are its own.
 */
#include "list/institute.h"

#include <utility>

#include "base/messages.h"
#include "list/unit_steps.h"

const char Institute::kLabel[] = "      研究所名稱: ";

Institute::Institute(DataReader& in, Arena& arena, TeacherRegistry& registry) {
  unit_steps::read(*this, in, arena, registry, messages::noop("an institute name"));
}

// Runs the records' destructors while the arena that holds their memory still exists; School
// declares its arena first for this reason.
Institute::~Institute() {
  destroyInOrder(teachers);
  destroyInOrder(courses);
}

void Institute::write(ListOutput& out) const { unit_steps::write(*this, out); }

bool Institute::queryTeacher(std::string_view name, std::ostream& out) const {
  return unit_steps::queryTeacher(*this, name, out);
}

bool Institute::queryCourseByName(std::string_view name, std::ostream& out) const {
  // The member pointer chooses the key that courses are matched by, so lookups by name and by code
  // share one step.
  return unit_steps::queryCourse(*this, name, out, &Course::queryCourseByName);
}

bool Institute::queryCourseByCode(std::string_view code, std::ostream& out) const {
  return unit_steps::queryCourse(*this, code, out, &Course::queryCourseByCode);
}

bool Institute::queryTeacherCourses(std::string_view name, std::ostream& out) const {
  return unit_steps::queryTeacherCourses(*this, name, out);
}

bool Institute::queryUnitCourses(std::string_view name, std::ostream& out) const {
  return unit_steps::queryUnitCourses(*this, name, out);
}

bool Institute::queryUnitTeachers(std::string_view name, std::ostream& out) const {
  return unit_steps::queryUnitTeachers(*this, name, out);
}

void Institute::printNameTail(std::ostream& out) const { unit_steps::printNameTail(*this, out); }

bool Institute::appendTeacher(Owned<Teacher> teacher) {
  teachers.push_back(std::move(teacher));
  return true;
}

bool Institute::appendNewCourse(const Addition& course, Teacher* teacher, Arena& arena) {
  return unit_steps::appendNewCourse(*this, course, teacher, arena);
}
