// TeacherRegistry is the school-wide list of every teacher of every unit, in the order in
// which the teachers were loaded or added. It borrows the teachers: their units own them.
//
// Names need not be unique; a lookup by name always answers with the first teacher of that
// name in the list, as a scan from the start would, but without the scan.
#ifndef COURSES_TEACHER_REGISTRY_H_
#define COURSES_TEACHER_REGISTRY_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Teacher;

class TeacherRegistry {
 public:
  TeacherRegistry() = default;
  TeacherRegistry(const TeacherRegistry&) = delete;
  TeacherRegistry& operator=(const TeacherRegistry&) = delete;

  // Appends `teacher`, which must outlive the registry, at the end.
  void append(Teacher* teacher);

  // The first teacher in the list whose name is exactly `name`, or null.
  Teacher* findFirst(std::string_view name) const;

  const std::vector<Teacher*>& teachers() const { return teachers_; }

 private:
  std::vector<Teacher*> teachers_;
  // Each name's first teacher; keyed by views of the teachers' own names, which never change.
  std::unordered_map<std::string_view, Teacher*> firstByName_;
};

#endif  // COURSES_TEACHER_REGISTRY_H_
