// ListSize and ListChanges tell of a list in numbers: how many records of each kind it holds,
// and what one version of it has that another has not. Both are plain values, which a kept
// version stores in its record; they are made from a School and put in words for a person.
#ifndef COURSES_HISTORY_LIST_CHANGES_H_
#define COURSES_HISTORY_LIST_CHANGES_H_

#include <array>
#include <cstdint>
#include <string>

class School;

// The kinds of record, in the order their numbers are told.
enum class RecordKind { kCollege, kUnit, kTeacher, kCourse };
inline constexpr size_t kRecordKinds = 4;

struct ListSize {
  std::array<uint64_t, kRecordKinds> count{};  // by RecordKind

  static ListSize of(const School& school);
  // "3 colleges, 9 units, 30 teachers, 60 courses".
  std::string words() const;
};

struct ListChanges {
  struct Count {
    uint64_t added = 0;
    uint64_t removed = 0;
    uint64_t changed = 0;  // courses only: the same course with another field
    uint64_t renamed = 0;  // colleges, units, teachers: another name at the same place
  };
  std::array<Count, kRecordKinds> count{};  // by RecordKind

  // What `after` has that `before` has not, and the reverse: a college by its name, a unit by
  // its college, kind and name, a teacher by unit and name, a course by unit, code, year and
  // semester (changed when its name or teacher's name is not the same; a course left over on
  // both sides with the same code, or else the same name, is changed too). A college, unit or
  // teacher whose place holds a name that neither list had there before is renamed, not added
  // and removed, and a renamed college's or unit's records are compared with those it held.
  static ListChanges between(const School& before, const School& after);
  // "+2 courses, -1 teacher, 1 teacher renamed, 3 courses changed", or "no record changed".
  std::string words() const;
  bool none() const;
};

#endif  // COURSES_HISTORY_LIST_CHANGES_H_
