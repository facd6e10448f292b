// Addition is one teacher or course that this run added through the menu. The school keeps
// every addition in the order made, so that a save that finds the data file changed by another
// copy of the program can make the same additions again on the newer version.
#ifndef COURSES_LIST_ADDITION_H_
#define COURSES_LIST_ADDITION_H_

#include <cstdint>
#include <string>

struct Addition {
  enum class Kind { kTeacher, kCourse };
  // What became of an addition: it was made, or why not.
  enum class Outcome { kAdded, kKnownTeacher, kUnknownTeacher, kNoUnit };

  Kind kind = Kind::kTeacher;
  std::string unitName;
  std::string name;  // the teacher's, or the course's
  // A course's only:
  std::string code;
  std::string teacherName;
  int32_t year = 0;
  int32_t semester = 0;
};

#endif  // COURSES_LIST_ADDITION_H_
