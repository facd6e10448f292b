// Course is one offering of a course by a department or institute. Its unit owns it; it
// borrows its teacher and its unit.
#ifndef COURSES_LIST_COURSE_H_
#define COURSES_LIST_COURSE_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "base/name.h"

class Arena;
class DataReader;
class Department;
class Institute;
class ListOutput;
class Teacher;
class TeacherRegistry;

class Course {
 public:
  // Reads the course's five lines of the data file, its names kept in `arena`. Exactly one of
  // `department` and `institute`, the unit that owns the course, is set. The teacher is linked
  // later.
  Course(DataReader& in, Arena& arena, Department* department, Institute* institute);
  // A new course taught by `teacher`, whose name it keeps as the teacher's name.
  Course(Name name, Name code, Teacher* teacher, int32_t year, int32_t semester,
         Department* department, Institute* institute);
  Course(const Course&) = delete;
  Course& operator=(const Course&) = delete;
  virtual ~Course();

  // Linking, in two steps over all courses. findTeacher(), in any order, links the unlinked
  // course to the first teacher of its teacher's name, whose hash in `registry` is `hash`, and
  // the registry counts it for that teacher; joinTeacher(), over all courses in order, then
  // enters it in that teacher's list. A course whose teacher is unknown stays unlinked.
  void findTeacher(TeacherRegistry& registry, uint32_t hash);
  void joinTeacher();

  // Writes the course's five lines of the data file.
  void write(ListOutput& out) const;
  // Calls `visit` with each course of `courses` (a unit's), in order, the teacher and its name
  // of each asked for some courses ahead: a teacher lies anywhere in memory, and a million
  // courses then do not wait for it one after another.
  template <class Courses, class Visit>
  static void visitInOrder(const Courses& courses, Visit visit) {
    const size_t count = courses.size();
    for (size_t i = 0; i < count; ++i) {
      if (i + 2 * kAhead < count) courses[i + 2 * kAhead]->prefetchTeacher();
      if (i + kAhead < count) courses[i + kAhead]->prefetchTeacherName();
      visit(*courses[i]);
    }
  }
  // True when `a` and `b` hold as many courses, each the same in every field as the one at
  // its place in the other; looked at in order, the teachers of both asked for ahead.
  template <class CoursesA, class CoursesB>
  static bool sameInOrder(const CoursesA& a, const CoursesB& b) {
    const size_t count = a.size();
    if (b.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
      if (i + 2 * kAhead < count) {
        a[i + 2 * kAhead]->prefetchTeacher();
        b[i + 2 * kAhead]->prefetchTeacher();
      }
      if (i + kAhead < count) {
        a[i + kAhead]->prefetchTeacherName();
        b[i + kAhead]->prefetchTeacherName();
      }
      if (!a[i]->sameAs(*b[i])) return false;
    }
    return true;
  }
  // True when `other` reads the same in every field: name, code, year, semester and the
  // teacher's name.
  bool sameAs(const Course& other) const {
    return code.view() == other.code.view() && year == other.year && semester == other.semester &&
           name.view() == other.name.view() && teacherName().view() == other.teacherName().view();
  }

  // How many courses ahead of a walk their teachers are asked for.
  static constexpr size_t kAhead = 8;
  // Ask for the teacher's record, then for its name's bytes, to be brought near: a hint for
  // a walk that reaches this course soon.
  void prefetchTeacher() const {
    if ((unit_ & kLinked) != 0) __builtin_prefetch(link_.teacher);
  }
  void prefetchTeacherName() const;
  // The same for the end of the teacher's list of courses, which joinTeacher() extends.
  void prefetchTeachersList() const;

  // True when the course's name (or code) is exactly the key; it has then printed an empty
  // line and its details.
  bool queryCourseByName(std::string_view name, std::ostream& out) const;
  bool queryCourseByCode(std::string_view code, std::ostream& out) const;

  // The five labelled lines of a course lookup.
  void printDetails(std::ostream& out) const;
  // The one-line form of the course, in fixed-width fields, with no line end.
  void printRow(std::ostream& out) const;
  // The row, then the name of the unit that owns the course, and a line end.
  void printRowWithUnit(std::ostream& out) const;

  // The teacher the course is linked to, or null.
  Teacher* teacher() const { return (unit_ & kLinked) != 0 ? link_.teacher : nullptr; }
  // The name of the course's teacher, as the data file has it: a linked teacher's own name.
  Name teacherName() const;

  int32_t semester = 0;
  int32_t year = 0;
  Name code;
  Name name;

  // The unit that owns the course: exactly one of the two is set.
  Department* department() const {
    return (unit_ & kInstitute) != 0 ? nullptr : reinterpret_cast<Department*>(unit_ & ~kTags);
  }
  Institute* institute() const {
    return (unit_ & kInstitute) != 0 ? reinterpret_cast<Institute*>(unit_ & ~kTags) : nullptr;
  }

 private:
  // The two lowest bits of `unit_`, free since every record is aligned to 8 bytes.
  static constexpr uintptr_t kInstitute = 1;  // the unit is an Institute
  static constexpr uintptr_t kLinked = 2;     // `link_` holds the teacher
  static constexpr uintptr_t kTags = kInstitute | kLinked;
  static uintptr_t unitOf(Department* department, Institute* institute) {
    return department != nullptr ? reinterpret_cast<uintptr_t>(department)
                                 : reinterpret_cast<uintptr_t>(institute) | kInstitute;
  }
  void linkTo(Teacher* teacher) {
    link_.teacher = teacher;
    unit_ |= kLinked;
  }

  // A million courses are held at once, so each is 48 bytes: the teacher's name is the linked
  // teacher's, and kept apart only while the course is unlinked; both links to the unit share
  // one word, whose low bits say which it is and whether the course is linked.
  union Link {
    Link() : name() {}
    Name name;  // while unlinked
    Teacher* teacher;
  } link_;
  uintptr_t unit_;
};

#endif  // COURSES_LIST_COURSE_H_
