// Department is a department (學系) of a college: one of the two kinds of academic unit. Its
// college owns it; it owns its teachers and its courses. It behaves as an Institute does and
// differs only in the label it prints; the steps they share live in unit_steps.h.
#ifndef COURSES_DEPARTMENT_H_
#define COURSES_DEPARTMENT_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "owned_list.h"

class Course;
class DataReader;
class Teacher;
class TeacherRegistry;

class Department {
 public:
  // The label printed before the unit's name in lookups.
  static const char kLabel[];

  // Reads the unit's block of the data file; each teacher read is also entered in `registry`.
  Department(DataReader& in, TeacherRegistry& registry);
  Department(const Department&) = delete;
  Department& operator=(const Department&) = delete;
  virtual ~Department();

  void write(std::ostream& out) const;
  void linkTeachers(const TeacherRegistry& registry);

  // True when the unit's name is exactly `name`, byte for byte.
  bool hasName(const std::string& name) const { return this->name == name; }

  // Each lookup returns true when this unit found the key; it has then printed its part.
  bool queryTeacher(const std::string& name, std::ostream& out) const;
  bool queryCourseByName(const std::string& name, std::ostream& out) const;
  bool queryCourseByCode(const std::string& code, std::ostream& out) const;
  bool queryTeacherCourses(const std::string& name, std::ostream& out) const;
  bool queryUnitCourses(const std::string& name, std::ostream& out) const;
  bool queryUnitTeachers(const std::string& name, std::ostream& out) const;

  // Six spaces, the unit's name and a line end: the end of a course row.
  void printNameTail(std::ostream& out) const;

  // Takes `teacher` as the unit's last teacher; always true.
  bool appendTeacher(std::unique_ptr<Teacher> teacher);
  // Creates a course of this unit taught by `teacher`, last in the unit's courses and in the
  // teacher's; always true.
  bool appendNewCourse(std::string name, std::string code, Teacher* teacher, int32_t year,
                       int32_t semester);

  OwnedList<Course> courses;
  OwnedList<Teacher> teachers;
  std::string name;
};

#endif  // COURSES_DEPARTMENT_H_
