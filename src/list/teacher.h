// Teacher is one teacher record of a department or institute. Its unit owns it; it borrows the
// courses that it teaches, which their own units own.
#ifndef COURSES_LIST_TEACHER_H_
#define COURSES_LIST_TEACHER_H_

#include <ostream>
#include <string_view>
#include <vector>

#include "base/name.h"

class Arena;
class Course;
class DataReader;
class ListOutput;

class Teacher {
 public:
  // Reads the teacher's one line of the data file: its name, kept in `arena`.
  Teacher(DataReader& in, Arena& arena);
  // A new teacher with no courses.
  explicit Teacher(Name name);
  Teacher(const Teacher&) = delete;
  Teacher& operator=(const Teacher&) = delete;
  virtual ~Teacher();

  // True when the teacher's name is exactly `name`, byte for byte.
  bool hasName(std::string_view name) const { return this->name == name; }

  // Appends `course` to the courses that this teacher teaches.
  void appendCourse(Course* course);

  // Writes the teacher's line of the data file.
  void write(ListOutput& out) const;

  // True when this is a teacher named `name`; it has then printed its details.
  bool queryTeacher(std::string_view name, std::ostream& out) const;

  // The teacher line of a lookup: label and name.
  void printDetails(std::ostream& out) const;
  // An empty line, then one row per course taught, each with its own unit's name.
  void printCourses(std::ostream& out) const;
  // The teacher's line in a unit's list of teachers.
  void printListEntry(std::ostream& out) const;

  Name name;
  std::vector<Course*> courses;
};

#endif  // COURSES_LIST_TEACHER_H_
