/*
 * Lets a department be read, written, searched and extended by handing itself to the steps in
 * unit_steps, which work on its name, teachers and courses. A lookup's result passes back
 * unchanged, so the caller can tell whether to search on.
 */
#include "list/department.h"

#include <utility>

#include "base/messages.h"
#include "list/unit_steps.h"

const char Department::kLabel[] = "      學系名稱: ";

Department::Department(DataReader& in, Arena& arena, TeacherRegistry& registry) {
  unit_steps::read(*this, in, arena, registry, messages::noop("a department name"));
}

Department::~Department() {
  // Teachers only borrow their courses, and destroying one never follows those pointers, so a
  // course it taught in another unit may already be gone.
  destroyInOrder(teachers);
  destroyInOrder(courses);
}

void Department::write(ListOutput& out) const { unit_steps::write(*this, out); }

bool Department::queryTeacher(std::string_view name, std::ostream& out) const {
  return unit_steps::queryTeacher(*this, name, out);
}

bool Department::queryCourseByName(std::string_view name, std::ostream& out) const {
  return unit_steps::queryCourse(*this, name, out, &Course::queryCourseByName);
}

bool Department::queryCourseByCode(std::string_view code, std::ostream& out) const {
  return unit_steps::queryCourse(*this, code, out, &Course::queryCourseByCode);
}

bool Department::queryTeacherCourses(std::string_view name, std::ostream& out) const {
  return unit_steps::queryTeacherCourses(*this, name, out);
}

bool Department::queryUnitCourses(std::string_view name, std::ostream& out) const {
  return unit_steps::queryUnitCourses(*this, name, out);
}

bool Department::queryUnitTeachers(std::string_view name, std::ostream& out) const {
  return unit_steps::queryUnitTeachers(*this, name, out);
}

void Department::printNameTail(std::ostream& out) const { unit_steps::printNameTail(*this, out); }

bool Department::appendTeacher(Owned<Teacher> teacher) {
  // The record stays where the arena made it; only ownership moves. A plain pointer taken
  // beforehand, as School::takeTeacher does, therefore stays good.
  teachers.push_back(std::move(teacher));
  return true;
}

bool Department::appendNewCourse(const Addition& course, Teacher* teacher, Arena& arena) {
  // The teacher may belong to another unit, since School::takeCourse finds it by name in the whole
  // school's registry.
  return unit_steps::appendNewCourse(*this, course, teacher, arena);
}
