// TeacherRegistry is the school-wide list of every teacher of every unit, in the order in
// which the teachers were loaded or added. It borrows the teachers: their units own them.
//
// Names need not be unique; a lookup by name always answers with the first teacher of that
// name in the list, as a scan from the start would, but without the scan.
#ifndef COURSES_TEACHER_REGISTRY_H_
#define COURSES_TEACHER_REGISTRY_H_

#include <cstddef>
#include <string_view>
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
  // One slot of the index: a name's hash and its first teacher, or null when free.
  struct Slot {
    size_t hash = 0;
    Teacher* teacher = nullptr;
  };

  // The slot that holds `name`, or the free slot where it would go.
  size_t slotOf(std::string_view name, size_t hash) const;
  void grow();

  std::vector<Teacher*> teachers_;
  // The first teacher of each name, in an open-addressed table that is never more than half
  // full. A flat table keeps linking a million courses to their teachers cache-friendly.
  std::vector<Slot> firstByName_;
  size_t names_ = 0;
};

#endif  // COURSES_TEACHER_REGISTRY_H_
