// School is the whole university: the root of the records, owned by the program entry. It owns
// the colleges, and through them every unit, teacher and course; its teacher registry borrows
// every teacher. Every record and every name lives in the school's arena. It also runs the menu
// dialogue, one choice at a time; the save that function 1 asks for is the caller's.
#ifndef COURSES_LIST_SCHOOL_H_
#define COURSES_LIST_SCHOOL_H_

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "base/name.h"
#include "base/owned_list.h"
#include "list/addition.h"
#include "list/data_reader.h"
#include "list/teacher_registry.h"

class College;
class Console;
class DataFolder;
class DataReader;
class ListOutput;

// The data file, in the current working directory.
inline constexpr char kDataFileName[] = "vemo2.txt";

class School {
  // Where every record and name of the school lives. Declared first, so that it goes last: the
  // destructor destroys every record before the arena goes, and a constructor that throws
  // midway (memory runs out) has its records destroyed while their memory is still there.
  Arena arena_;

 public:
  // Reads the whole data file, then links every course to the first teacher of its teacher's
  // name. When `in` is no longer ok() afterwards, the file was malformed and the records are
  // incomplete.
  explicit School(DataReader& in);
  // The school of the whole data file in `in`, or null when the file is malformed, with where
  // and why in `failure` (e.g. "line 12: expected a year").
  static std::unique_ptr<School> read(std::istream& in, std::string& failure);
  School(const School&) = delete;
  School& operator=(const School&) = delete;
  virtual ~School();

  // Writes the whole university in the data file's format, with the line ends of `out`.
  void write(ListOutput& out) const;
  // The same with LF line ends; `out` goes bad when it did not take every byte.
  void write(std::ostream& out) const;

  // The list's own bytes in the file that the school was read from.
  const ListBytes& listBytes() const { return loaded_; }

  // The data file that function 1 saves to: the one the school was read from.
  void keepDataFolder(std::unique_ptr<DataFolder> folder);
  // That data file, or null when the school was not read from one.
  const DataFolder* dataFolder() const { return dataFolder_.get(); }

  // What the dialogue comes to after one choice.
  enum class Step {
    kGoOn,  // the menu is shown again
    kSave,  // function 1: the school is to be saved, which ends the dialogue when it succeeds
    kEnd,   // the input ended
  };
  // Shows the menu once and carries out one choice, but for the save, which it hands back.
  Step menu(Console& console);

  // The lookups of the menu: each prints what it finds, or a not-found message.
  void queryTeacher(std::string_view name, std::ostream& out) const;
  void queryCourseByName(std::string_view name, std::ostream& out) const;
  void queryCourseByCode(std::string_view code, std::ostream& out) const;
  void queryTeacherCourses(std::string_view name, std::ostream& out) const;
  void queryUnitCourses(std::string_view name, std::ostream& out) const;
  void queryUnitTeachers(std::string_view name, std::ostream& out) const;

  // The additions of the menu: each asks its own questions and reports what it refused.
  void addCourse(Console& console);
  void addTeacher(Console& console);

  // Makes `addition` with the checks of the menu's additions: a teacher's name must be new to
  // the school, a course's teacher known to it, and the unit must be there. Changes nothing
  // unless the result is kAdded.
  Addition::Outcome take(const Addition& addition);
  // What this run added, in the order made.
  const std::vector<Addition>& additions() const { return additions_; }

  OwnedList<College> colleges;
  Name name;
  TeacherRegistry teacherRegistry;

 private:
  using Query = void (School::*)(std::string_view, std::ostream&) const;

  // Asks `prompt`, then runs `query` with the answer, or refuses an empty one.
  void lookUp(Console& console, const char* prompt, Query query) const;
  // Asks for a course name, or failing that a code, and looks the course up.
  void lookUpCourse(Console& console) const;
  // The two steps of linking: every course to the first teacher of its teacher's name, then
  // into that teacher's list, in order.
  void findTeachers();
  void joinTeachers();
  Addition::Outcome takeTeacher(const Addition& teacher);
  Addition::Outcome takeCourse(const Addition& course);
  // True, after telling once how many additions are not saved, when the input ended at a
  // terminal while some are: the dialogue goes on, and a second end ends it.
  bool warnedOfUnsaved(Console& console);
  // True at the first college, in stored order, for which `found(college)` is true.
  template <class Found>
  bool anyCollege(Found found) const;

  ListBytes loaded_;  // the list's own bytes in the data file, as they were read
  std::unique_ptr<DataFolder> dataFolder_;
  std::vector<Addition> additions_;  // what this run added, in the order made
  bool warnedAtEnd_ = false;         // the person was told that they are not saved
};

#endif  // COURSES_LIST_SCHOOL_H_
