// Institute is a graduate institute (研究所) of a college: one of the two kinds of academic unit.
// Its college owns it; it owns its teachers and its courses. It behaves as a Department does and
// differs only in the label it prints; the steps they share live in unit_steps.h.
#ifndef COURSES_LIST_INSTITUTE_H_
#define COURSES_LIST_INSTITUTE_H_

#include <ostream>
#include <string_view>

#include "base/name.h"
#include "base/owned_list.h"

struct Addition;
class Arena;
class Course;
class DataReader;
class ListOutput;
class Teacher;
class TeacherRegistry;

class Institute {
 public:
  // The label printed before the unit's name in lookups.
  static const char kLabel[];

  // Reads the unit's block of the data file into records made in `arena`; each teacher read is
  // also entered in `registry`.
  Institute(DataReader& in, Arena& arena, TeacherRegistry& registry);
  Institute(const Institute&) = delete;
  Institute& operator=(const Institute&) = delete;
  virtual ~Institute();

  void write(ListOutput& out) const;

  // True when the unit's name is exactly `name`, byte for byte.
  bool hasName(std::string_view name) const { return this->name == name; }

  // Each lookup returns true when this unit found the key; it has then printed its part.
  bool queryTeacher(std::string_view name, std::ostream& out) const;
  bool queryCourseByName(std::string_view name, std::ostream& out) const;
  bool queryCourseByCode(std::string_view code, std::ostream& out) const;
  bool queryTeacherCourses(std::string_view name, std::ostream& out) const;
  bool queryUnitCourses(std::string_view name, std::ostream& out) const;
  bool queryUnitTeachers(std::string_view name, std::ostream& out) const;

  // Six spaces, the unit's name and a line end: the end of a course row.
  void printNameTail(std::ostream& out) const;

  // Takes `teacher` as the unit's last teacher; always true.
  bool appendTeacher(Owned<Teacher> teacher);
  // Makes `course`, taught by `teacher`, in `arena`, last in the unit's courses and in the
  // teacher's; always true.
  bool appendNewCourse(const Addition& course, Teacher* teacher, Arena& arena);

  OwnedList<Course> courses;
  OwnedList<Teacher> teachers;
  Name name;
};

#endif  // COURSES_LIST_INSTITUTE_H_
