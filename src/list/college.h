// College is one college of the school. The school owns it; it owns its departments and its
// graduate institutes. Every search of a college tries its departments first, then its
// institutes, each in stored order.
#ifndef COURSES_LIST_COLLEGE_H_
#define COURSES_LIST_COLLEGE_H_

#include <functional>
#include <ostream>
#include <string_view>

#include "base/name.h"
#include "base/owned_list.h"

struct Addition;
class Arena;
class Course;
class DataReader;
class ListOutput;
class Department;
class Institute;
class Teacher;
class TeacherRegistry;

class College {
 public:
  // Reads the college's block of the data file into records made in `arena`; each teacher read
  // is also entered in `registry`.
  College(DataReader& in, Arena& arena, TeacherRegistry& registry);
  College(const College&) = delete;
  College& operator=(const College&) = delete;
  virtual ~College();

  void write(ListOutput& out) const;
  // Calls `visit` with every course of the college, the departments' before the institutes',
  // each unit's in stored order.
  void forEachCourse(const std::function<void(Course&)>& visit) const;

  // Each lookup returns true when a unit of this college found the key; that unit has then
  // printed its part. All but queryTeacherCourses stop at the first unit that finds it;
  // queryTeacherCourses asks every unit.
  bool queryTeacher(std::string_view name, std::ostream& out) const;
  bool queryCourseByName(std::string_view name, std::ostream& out) const;
  bool queryCourseByCode(std::string_view code, std::ostream& out) const;
  bool queryTeacherCourses(std::string_view name, std::ostream& out) const;
  bool queryUnitCourses(std::string_view name, std::ostream& out) const;
  bool queryUnitTeachers(std::string_view name, std::ostream& out) const;

  // True when the first unit named `unitName` took `teacher`, which it then owns; otherwise
  // `teacher` is left as it was.
  bool addTeacherToUnit(std::string_view unitName, Owned<Teacher>& teacher);
  // True when the first unit named as `course` says received it, taught by `teacher` and made
  // in `arena`.
  bool addCourseToUnit(const Addition& course, Teacher* teacher, Arena& arena);

  OwnedList<Institute> institutes;
  OwnedList<Department> departments;
  Name name;

 private:
  // True at the first unit, departments before institutes, for which `found(unit)` is true.
  template <class Found>
  bool anyUnit(Found found) const;
};

#endif  // COURSES_LIST_COLLEGE_H_
