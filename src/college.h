// College is one college of the school. The school owns it; it owns its departments and its
// graduate institutes. Every search of a college tries its departments first, then its
// institutes, each in stored order.
#ifndef COURSES_COLLEGE_H_
#define COURSES_COLLEGE_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "owned_list.h"

class DataReader;
class Department;
class Institute;
class Teacher;
class TeacherRegistry;

class College {
 public:
  // Reads the college's block of the data file; each teacher read is also entered in
  // `registry`.
  College(DataReader& in, TeacherRegistry& registry);
  College(const College&) = delete;
  College& operator=(const College&) = delete;
  virtual ~College();

  void write(std::ostream& out) const;
  void linkTeachers(const TeacherRegistry& registry);

  // Each lookup returns true when a unit of this college found the key; that unit has then
  // printed its part. All but queryTeacherCourses stop at the first unit that finds it;
  // queryTeacherCourses asks every unit.
  bool queryTeacher(const std::string& name, std::ostream& out) const;
  bool queryCourseByName(const std::string& name, std::ostream& out) const;
  bool queryCourseByCode(const std::string& code, std::ostream& out) const;
  bool queryTeacherCourses(const std::string& name, std::ostream& out) const;
  bool queryUnitCourses(const std::string& name, std::ostream& out) const;
  bool queryUnitTeachers(const std::string& name, std::ostream& out) const;

  // True when the first unit named `unitName` took `teacher`, which it then owns; otherwise
  // `teacher` is left as it was.
  bool addTeacherToUnit(const std::string& unitName, std::unique_ptr<Teacher>& teacher);
  // True when the first unit named `unitName` received a new course taught by `teacher`.
  bool addCourseToUnit(const std::string& unitName, const std::string& courseName,
                       const std::string& code, Teacher* teacher, int32_t year, int32_t semester);

  OwnedList<Institute> institutes;
  OwnedList<Department> departments;
  std::string name;

 private:
  // True at the first unit, departments before institutes, for which `found(unit)` is true.
  template <class Found>
  bool anyUnit(Found found) const;
};

#endif  // COURSES_COLLEGE_H_
