// TeacherRegistry is the school-wide list of every teacher of every unit, in the order in
// which the teachers were loaded or added. It borrows the teachers: their units own them.
//
// Names need not be unique; a lookup by name always answers with the first teacher of that
// name in the list, as a scan from the start would, but without the scan.
#ifndef COURSES_LIST_TEACHER_REGISTRY_H_
#define COURSES_LIST_TEACHER_REGISTRY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "base/name.h"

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
  // The same, for a course that will be entered in that teacher's list: the registry counts
  // it, so that reserveCounted() can make every teacher's list at its size at once.
  Teacher* findFirstCounting(std::string_view name);
  // The same for a name whose hashOf() is `hash`.
  Teacher* findFirstCounting(std::string_view name, uint32_t hash);
  // Asks for the part of the table where a name of hash `hash` is looked up to be brought
  // near: a hint for a lookup that comes soon.
  void prefetch(uint32_t hash) const;
  void reserveCounted();

  const std::vector<Teacher*>& teachers() const { return teachers_; }

  // The hash by which the registry finds a name: keyed, with a key of this run's own, so that
  // nobody can choose names that all fall into a few slots of the table.
  static uint32_t hashOf(std::string_view name);

 private:
  // One slot of the index: a name, its hash and its first teacher, or null when free. The name
  // is a copy of the teacher's, kept in the registry's own arena: the copies of all names lie
  // side by side there, so a probe need not reach the teacher's record or its scattered name.
  // Two 32-bit halves keep a slot at 16 bytes: no school has four billion teachers.
  struct Slot {
    uint32_t hash = 0;
    uint32_t position = kFree;  // of the teacher in teachers_
    Name name;
  };
  static constexpr uint32_t kFree = ~uint32_t{0};

  // The slot that holds `name`, or the free slot where it would go.
  // Where in teachers_ the first teacher named `name` stands, or kFree.
  uint32_t positionOfFirst(std::string_view name) const;
  size_t slotOf(std::string_view name, uint32_t hash) const;
  void grow();

  std::vector<Teacher*> teachers_;
  // The first teacher of each name, in an open-addressed table that is never more than half
  // full. A flat table keeps linking a million courses to their teachers cache-friendly.
  std::vector<Slot> firstByName_;
  size_t names_ = 0;
  Arena copies_;
  std::vector<uint32_t> counted_;  // courses counted for each position in teachers_
};

#endif  // COURSES_LIST_TEACHER_REGISTRY_H_
