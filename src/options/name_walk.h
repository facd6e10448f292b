// Walks the names and numbers of a data file in the order of the file, as the records read
// them, and collects what the check tells of them, each with its line: the names that are not
// text a person can be shown (or, for the edit, text its form holds), the text after numbers
// that the next save drops, and remarks on what may be a slip. It owns the reports it collects.
#ifndef COURSES_OPTIONS_NAME_WALK_H_
#define COURSES_OPTIONS_NAME_WALK_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/keyed_hash.h"
#include "list/data_reader.h"
#include "text/big5_text.h"

class NameWalk {
 public:
  // What a name must be: text a person can be shown, or text that comes back the same from
  // the list's text form.
  enum class Test { kShowable, kEditable };

  NameWalk(std::istream& file, Test test) : reader_(file), test_(test) {}

  // Walks the whole file, which must be a data file that loads.
  void walkSchool();

  // The names that fail the test, and a line for each.
  size_t count() const { return count_; }
  const std::string& report() const { return report_; }
  // The lines that hold text after their number, which the next save drops.
  size_t dropped() const { return dropped_; }
  const std::string& droppedReport() const { return droppedReport_; }
  // What looks like a slip but may be meant: blanks at a name's ends, a teacher's name listed
  // twice, a course offered twice in one unit.
  size_t remarks() const { return remarks_; }
  const std::string& remarksReport() const { return remarksReport_; }
  // True when the names that fail the test are there because the file is UTF-8: every name
  // that is not ASCII is whole UTF-8 characters (a list saved in UTF-8 by mistake).
  bool looksUtf8() const { return count_ > 0 && utf8Names_ > 0 && otherNames_ == 0; }
  // The line of each course's teacher's name, the courses in the order of the file.
  const std::vector<uint32_t>& courseTeacherLines() const { return courseTeacherLines_; }

 private:
  void walkUnit(const std::string& unit);
  // The next number, noting any text after it on its line.
  int32_t number();
  void remark(const std::string& what) { remark(reader_.textLine(), what); }
  void remark(long line, const std::string& what);
  // Reads the next name and notes what is wrong with it, if anything, in the words that
  // `what()` makes (only then: most names have nothing wrong); the name, until the next read.
  template <class Describe>
  std::string_view look(const Describe& what);

  static bool isBlank(char c) { return c == ' ' || c == '\t'; }
  // Counts `name` among the names in UTF-8, or the others, where it is not ASCII.
  void noteEncoding(std::string_view name);

  DataReader reader_;
  Test test_;
  Big5Text utf8_{Big5Text::Direction::kToUtf8};
  std::string scratch_;
  size_t count_ = 0;
  std::string report_;
  size_t dropped_ = 0;
  std::string droppedReport_;
  size_t remarks_ = 0;
  std::string remarksReport_;
  std::unordered_map<std::string, long, KeyedNameHash>
      teacherLines_;  // each teacher's name: its first line
  std::vector<uint32_t> courseTeacherLines_;
  size_t utf8Names_ = 0;   // names not ASCII that are whole UTF-8 characters
  size_t otherNames_ = 0;  // names not ASCII that are not
};

#endif  // COURSES_OPTIONS_NAME_WALK_H_
