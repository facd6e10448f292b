/*
 * Gives an institute its reading, writing, linking and lookups by passing the institute itself to
 * the matching function in `unit_steps`. A change to one of those steps therefore belongs there,
 * while the label, the order of destruction and the taking over of a teacher are settled here.
 */
#include "institute.h"

#include <utility>

#include "unit_steps.h"

const char Institute::kLabel[] = "      研究所名稱: ";

Institute::Institute(DataReader& in, TeacherRegistry& registry) {
  unit_steps::read(*this, in, registry, "an institute name");
}

// Teachers go before courses. Without these calls the order would follow from the declaration of
// the members, which are destroyed last to first.
Institute::~Institute() {
  destroyInOrder(teachers);
  destroyInOrder(courses);
}

void Institute::write(std::ostream& out) const { unit_steps::write(*this, out); }

void Institute::linkTeachers(const TeacherRegistry& registry) {
  unit_steps::linkTeachers(*this, registry);
}

bool Institute::queryTeacher(const std::string& name, std::ostream& out) const {
  return unit_steps::queryTeacher(*this, name, out);
}

// Both course lookups use the same unit_steps function; the member pointer passed last picks
// whether a course compares its name or its code.
bool Institute::queryCourseByName(const std::string& name, std::ostream& out) const {
  return unit_steps::queryCourse(*this, name, out, &Course::queryCourseByName);
}

bool Institute::queryCourseByCode(const std::string& code, std::ostream& out) const {
  return unit_steps::queryCourse(*this, code, out, &Course::queryCourseByCode);
}

bool Institute::queryTeacherCourses(const std::string& name, std::ostream& out) const {
  return unit_steps::queryTeacherCourses(*this, name, out);
}

bool Institute::queryUnitCourses(const std::string& name, std::ostream& out) const {
  return unit_steps::queryUnitCourses(*this, name, out);
}

bool Institute::queryUnitTeachers(const std::string& name, std::ostream& out) const {
  return unit_steps::queryUnitTeachers(*this, name, out);
}

void Institute::printNameTail(std::ostream& out) const { unit_steps::printNameTail(*this, out); }

// Takes ownership, so a caller that still needs the teacher must note its plain pointer before the
// call. No check is made for a teacher of the same name, and the answer is true whenever the call
// returns.
bool Institute::appendTeacher(std::unique_ptr<Teacher> teacher) {
  teachers.push_back(std::move(teacher));
  return true;
}

bool Institute::appendNewCourse(std::string name, std::string code, Teacher* teacher, int32_t year,
                                int32_t semester) {
  return unit_steps::appendNewCourse(*this, std::move(name), std::move(code), teacher, year,
                                     semester);
}
