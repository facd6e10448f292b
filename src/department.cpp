/*
 * Gives an academic unit its behaviour by handing nearly every call, with the unit itself as first
 * argument, to the shared templates or functions of unit_steps. What stays here is the label, the
 * teardown of the two lists and the taking over of a teacher.
 */
#include "department.h"

#include <utility>

#include "unit_steps.h"

const char Department::kLabel[] = "      學系名稱: ";

// The lists and the name start empty and are filled by the read; if that throws, ~Department()
// does not run, only the members' own destructors.
Department::Department(DataReader& in, TeacherRegistry& registry) {
  unit_steps::read(*this, in, registry, "a department name");
}

// Teachers go before courses, while both lists still exist as members.
Department::~Department() {
  destroyInOrder(teachers);
  destroyInOrder(courses);
}

void Department::write(std::ostream& out) const { unit_steps::write(*this, out); }

void Department::linkTeachers(const TeacherRegistry& registry) {
  unit_steps::linkTeachers(*this, registry);
}

bool Department::queryTeacher(const std::string& name, std::ostream& out) const {
  return unit_steps::queryTeacher(*this, name, out);
}

bool Department::queryCourseByName(const std::string& name, std::ostream& out) const {
  // Name and code lookups share one routine; the member pointer alone picks which Course test
  // runs.
  return unit_steps::queryCourse(*this, name, out, &Course::queryCourseByName);
}

bool Department::queryCourseByCode(const std::string& code, std::ostream& out) const {
  return unit_steps::queryCourse(*this, code, out, &Course::queryCourseByCode);
}

bool Department::queryTeacherCourses(const std::string& name, std::ostream& out) const {
  return unit_steps::queryTeacherCourses(*this, name, out);
}

bool Department::queryUnitCourses(const std::string& name, std::ostream& out) const {
  return unit_steps::queryUnitCourses(*this, name, out);
}

bool Department::queryUnitTeachers(const std::string& name, std::ostream& out) const {
  return unit_steps::queryUnitTeachers(*this, name, out);
}

void Department::printNameTail(std::ostream& out) const { unit_steps::printNameTail(*this, out); }

bool Department::appendTeacher(std::unique_ptr<Teacher> teacher) {
  // Ownership moves into the list, leaving the parameter null.
  teachers.push_back(std::move(teacher));
  return true;
}

bool Department::appendNewCourse(std::string name, std::string code, Teacher* teacher, int32_t year,
                                 int32_t semester) {
  return unit_steps::appendNewCourse(*this, std::move(name), std::move(code), teacher, year,
                                     semester);
}
