#include "list_tools.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "big5_text.h"
#include "college.h"
#include "course.h"
#include "data_folder.h"
#include "data_reader.h"
#include "department.h"
#include "file_input.h"
#include "history_options.h"
#include "institute.h"
#include "list_changes.h"
#include "list_editor.h"
#include "name.h"
#include "program.h"
#include "school.h"
#include "teacher.h"

namespace {

const char kUsage[] =
    "Usage: courses [--check | --edit | --export courses | --export teachers | --history |\n"
    "                --history N | --restore N | --help | --version]\n"
    "Keeps a university's course list in the file vemo2.txt (Big5) of the current folder.\n"
    "\n"
    "Without an option it shows a menu of eight functions:\n"
    "  1. save the list and end\n"
    "  2. a teacher, by name: the unit that lists the teacher\n"
    "  3. a course, by name, or by code when no name is given\n"
    "  4. the courses a teacher teaches\n"
    "  5. the courses of a department or institute\n"
    "  6. the teachers of a department or institute\n"
    "  7. add a course, taught by a known teacher\n"
    "  8. add a teacher to a department or institute\n"
    "\n"
    "Options (each reads vemo2.txt; only --edit and --restore write it):\n"
    "  --check             load the list; print its size, every course whose teacher is\n"
    "                      not listed, and every name that is not whole Big5 characters or\n"
    "                      holds a control byte, with its line (exit status 1 when the list\n"
    "                      cannot be read or anything is reported)\n"
    "  --edit              correct the list in an editor ($VISUAL, $EDITOR, else editor or\n"
    "                      vi) as UTF-8 text, one field a line: a label, a colon, the value;\n"
    "                      saved when the editor ends, if the text reads and vemo2.txt has\n"
    "                      not changed meanwhile (exit status 1 when nothing was saved)\n"
    "  --export courses    the courses as CSV in UTF-8 on standard output\n"
    "  --export teachers   the teachers as CSV in UTF-8 on standard output\n"
    "                      (for a spreadsheet: a byte order mark first, and a ' before a\n"
    "                      name that begins with = + - @, a tab or a CR)\n"
    "  --history           the earlier versions of the list that this user's saves\n"
    "                      replaced, newest first: when, by whom, by which save, what each\n"
    "                      held and what that save changed (at most 50, and 100 MB)\n"
    "  --history N         what version N holds that the list does not, and the reverse,\n"
    "                      as diff -u shows the lists' texts (1 is the newest)\n"
    "  --restore N         make version N the list again; the list it replaces is kept,\n"
    "                      so --restore 1 undoes it (asks first at a terminal)\n"
    "  --help              this text\n"
    "  --version           the program's version\n";

// "1 course", "2 courses".
std::string counted(size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Calls `visit(collegeIndex, college, kind, kindWord, unitIndex, unit)` for every unit, in the
// order of the file: departments before institutes in each college.
template <class Visit>
void forEachUnit(const School& school, Visit visit) {
  for (size_t c = 0; c < school.colleges.size(); ++c) {
    const College& college = *school.colleges[c];
    for (size_t d = 0; d < college.departments.size(); ++d) {
      visit(c, college, "學系", "department", d, *college.departments[d]);
    }
    for (size_t i = 0; i < college.institutes.size(); ++i) {
      visit(c, college, "研究所", "institute", i, *college.institutes[i]);
    }
  }
}

// "department 2 of college 1", for the reports.
std::string unitPlace(size_t college, const char* kindWord, size_t unit) {
  return std::string(kindWord) + " " + std::to_string(unit + 1) + " of college " +
         std::to_string(college + 1);
}

// One cell of a CSV row: a text, or a number that a spreadsheet is to read as a number.
struct Cell {
  Cell(const char* text) : text(text) {}
  Cell(const std::string& text) : text(text) {}
  Cell(Name text) : text(text.view()) {}
  static Cell number(const std::string& digits) {
    Cell cell(digits);
    cell.isNumber = true;
    return cell;
  }

  std::string_view text;
  bool isNumber = false;
};

using CourseRow = std::array<Cell, 9>;
using TeacherRow = std::array<Cell, 5>;

// Where a row's record stands: the `item`-th course or teacher of a unit.
struct RowPlace {
  size_t college;
  const char* kindWord;  // "department" or "institute"
  size_t unit;
  size_t item;
};

// The index of the first of `cells` that is not Big5, or the number of cells when all are.
// True when `text` holds a byte that is a command to whatever shows it, not a character: a
// control other than the tab, CR and line feed that a quoted cell holds as they are. No Big5
// character holds one.
bool holdsControl(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7f) return true;
  }
  return false;
}

template <size_t N>
size_t firstUnexportable(const std::array<Cell, N>& cells, Big5Text& utf8, const char*& why) {
  for (size_t i = 0; i < N; ++i) {
    if (!utf8.isWhole(cells[i].text)) {
      why = " is not Big5";
      return i;
    }
    if (holdsControl(cells[i].text)) {
      why = " holds a control byte";
      return i;
    }
  }
  return N;
}

// RFC 4180 rows in UTF-8 after a byte order mark, for a spreadsheet, written to a stream
// through a buffer of their own. Each row is built in Big5 and turned into UTF-8 whole. The
// bytes that call for quotes (comma, quote, CR, LF, blank) and those that make a spreadsheet
// run a cell as a formula are ASCII, and no Big5 character holds one, so both can be decided on
// the Big5 bytes. Every cell must be Big5 (firstUnexportable()).
class CsvWriter {
 public:
  explicit CsvWriter(std::ostream& out) : out_(out), buffer_("\xEF\xBB\xBF") {}

  template <size_t N>
  void row(const std::array<Cell, N>& cells) {
    row_.clear();
    for (size_t i = 0; i < N; ++i) {
      if (i > 0) row_ += ',';
      appendCell(cells[i]);
    }
    row_ += "\r\n";
    (void)utf8_.append(row_, buffer_);  // whole Big5, so it converts
    if (buffer_.size() >= kBufferSize) drain();
  }

  // True when every row has reached the stream.
  bool finish() {
    drain();
    out_.flush();
    return static_cast<bool>(out_);
  }

 private:
  static constexpr size_t kBufferSize = 64 << 10;

  // True for a text that a spreadsheet would take for a formula: it is then shown as text
  // behind a quote mark, so that a name can never run as one.
  static bool looksLikeFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos;
  }

  static bool needsQuotes(std::string_view text) {
    if (text.empty()) return false;
    if (text.front() == ' ' || text.back() == ' ') return true;
    for (const char c : text) {
      if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
  }

  void appendCell(const Cell& cell) {
    const std::string_view text = cell.text;
    const bool guarded = !cell.isNumber && looksLikeFormula(text);
    const bool quoted = needsQuotes(text);
    if (quoted) row_ += '"';
    if (guarded) row_ += '\'';
    if (!quoted) {
      row_ += text;
      return;
    }
    for (const char c : text) {
      if (c == '"') row_ += '"';
      row_ += c;
    }
    row_ += '"';
  }

  void drain() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  std::ostream& out_;
  Big5Text utf8_{Big5Text::Direction::kToUtf8};
  std::string row_;
  std::string buffer_;
};

// Calls `visit(row, place)` for every course, in the order of the file, while it returns true.
template <class Visit>
void forEachCourseRow(const School& school, Visit visit) {
  bool going = true;
  forEachUnit(school, [&](size_t c, const College& college, const char* kind, const char* kindWord,
                          size_t u, const auto& unit) {
    for (size_t k = 0; going && k < unit.courses.size(); ++k) {
      const Course& course = *unit.courses[k];
      const std::string year = std::to_string(course.year);
      const std::string semester = std::to_string(course.semester);
      going = visit(CourseRow{college.name, kind, unit.name, course.name, course.code,
                              Cell::number(year), Cell::number(semester), course.teacherName,
                              course.teacher != nullptr ? "是" : "否"},
                    RowPlace{c, kindWord, u, k});
    }
  });
}

// Calls `visit(row, place)` for every teacher, in the order of the file, while it returns true.
template <class Visit>
void forEachTeacherRow(const School& school, Visit visit) {
  bool going = true;
  forEachUnit(school, [&](size_t c, const College& college, const char* kind, const char* kindWord,
                          size_t u, const auto& unit) {
    for (size_t t = 0; going && t < unit.teachers.size(); ++t) {
      const Teacher& teacher = *unit.teachers[t];
      const std::string courses = std::to_string(teacher.courses.size());
      going = visit(TeacherRow{college.name, kind, unit.name, teacher.name, Cell::number(courses)},
                    RowPlace{c, kindWord, u, t});
    }
  });
}

// The field at fault, for a failure: "the code of course 3 of department 1 of college 2
// holds a control byte".
std::string fieldOf(const char* fieldName, const std::string& place) {
  return std::string("the ") + fieldName + " of " + place;
}

// The failure for cell `bad` of a course's row at `place`.
std::string courseFailure(size_t bad, const RowPlace& place) {
  const std::string unit = unitPlace(place.college, place.kindWord, place.unit);
  const std::string course = "course " + std::to_string(place.item + 1) + " of " + unit;
  switch (bad) {
    case 0:
      return fieldOf("name", "college " + std::to_string(place.college + 1));
    case 2:
      return fieldOf("name", unit);
    case 4:
      return fieldOf("code", course);
    case 7:
      return fieldOf("teacher's name", course);
    default:
      return fieldOf("name", course);
  }
}

// The failure for cell `bad` of a teacher's row at `place`.
std::string teacherFailure(size_t bad, const RowPlace& place) {
  const std::string unit = unitPlace(place.college, place.kindWord, place.unit);
  if (bad == 0) return fieldOf("name", "college " + std::to_string(place.college + 1));
  if (bad == 2) return fieldOf("name", unit);
  return fieldOf("name", "teacher " + std::to_string(place.item + 1) + " of " + unit);
}

// Writes `header` and the rows that `forEachRow(visit)` visits, once every row has been found
// to be Big5: a list that cannot be exported writes nothing. False, with `failure` from
// `failed(cell, place)`, when a row is not; false with `failure` empty when writing failed.
template <class Row, class ForEachRow, class Failed>
bool exportRows(const Row& header, ForEachRow forEachRow, Failed failed, std::ostream& out,
                std::string& failure) {
  Big5Text utf8(Big5Text::Direction::kToUtf8);
  forEachRow([&](const Row& row, const RowPlace& place) {
    const char* why = "";
    const size_t bad = firstUnexportable(row, utf8, why);
    if (bad == row.size()) return true;
    failure = failed(bad, place) + why;
    return false;
  });
  if (!failure.empty()) return false;
  CsvWriter writer(out);
  writer.row(header);
  forEachRow([&](const Row& row, const RowPlace&) {
    writer.row(row);
    return true;
  });
  return writer.finish();
}

// Tells of the bytes that follow the list in a file of `fileSize` bytes: they are no list, and
// the next save drops them. How many findings that is.
size_t printTail(const ListBytes& list, uint64_t fileSize, std::ostream& out) {
  if (fileSize <= list.size) return 0;
  out << kDataFileName << ": " << counted(fileSize - list.size, "byte")
      << " after the end of the list (line " << list.lastLine << "), which the next save drops\n";
  return 1;
}

// Checks the list and its file (below, beside the walk of the file); the exit status.
int check(std::ostream& out, std::ostream& err);

int exportList(const std::string& what, std::ostream& out, std::ostream& err) {
  const std::unique_ptr<School> school = loadSchoolForOption(err);
  if (school == nullptr) return 1;
#ifdef _WIN32
  out.flush();
  (void)_setmode(_fileno(stdout), _O_BINARY);  // the rows end in CR LF already
#endif
  std::string failure;
  const bool exported = what == "courses" ? exportCourses(*school, out, failure)
                                          : exportTeachers(*school, out, failure);
  if (!failure.empty()) err << "Cannot export vemo2.txt: " << failure << '\n';
  return exported ? 0 : 1;
}

}  // namespace

int runOptions(const std::vector<std::string>& options, std::istream& in, bool typed,
               std::ostream& out, std::ostream& err) {
  if (options.size() == 1 && options[0] == "--help") {
    out << kUsage;
    out.flush();
    return out ? 0 : 1;
  }
  if (options.size() == 1 && options[0] == "--version") {
    out << "courses " COURSES_VERSION "\n";
    out.flush();
    return out ? 0 : 1;
  }
  if (options.size() == 1 && options[0] == "--check") return check(out, err);
  if (options.size() == 1 && options[0] == "--edit") return editList(in, typed, out, err);
  if (options.size() == 1 && options[0] == "--history") return listVersions(out, err);
  if (options.size() == 2 && options[0] == "--history") return showVersion(options[1], out, err);
  if (options.size() == 2 && options[0] == "--restore") {
    return restoreVersion(options[1], in, typed, out, err);
  }
  if (options.size() == 2 && options[0] == "--export" &&
      (options[1] == "courses" || options[1] == "teachers")) {
    return exportList(options[1], out, err);
  }
  if (!options.empty() && options[0] == "--export" && options.size() <= 2) {
    err << "courses: --export takes courses or teachers: --export courses, --export teachers; "
           "see courses --help\n";
    return 2;
  }
  err << "courses: unknown option";
  for (const std::string& option : options) err << ' ' << option;
  err << "; see courses --help\n";
  return 2;
}

void printSize(const School& school, std::ostream& out) { out << ListSize::of(school).words(); }

size_t printUnlisted(const School& school, std::ostream& out) {
  std::string unlisted;  // one line for each course whose teacher is not listed
  size_t count = 0;
  forEachUnit(school,
              [&](size_t, const College&, const char*, const char*, size_t, const auto& unit) {
                for (const auto& course : unit.courses) {
                  if (course->teacher != nullptr) continue;
                  ++count;
                  unlisted.append("  ").append(unit.name).append(": ").append(course->name);
                  unlisted.append(" (").append(course->code).append("), taught by ");
                  unlisted.append(course->teacherName).append("\n");
                }
              });
  if (count == 0) {
    out << "every course names a listed teacher\n";
  } else {
    out << counted(count, "course") << (count == 1 ? " names" : " name")
        << " a teacher who is not listed\n"
        << unlisted;
  }
  return count;
}

size_t printCheck(const School& school, std::ostream& out) {
  out << kDataFileName << ": ";
  printSize(school, out);
  out << "; ";
  return printUnlisted(school, out);
}

namespace {

// Walks the names of a data file in the order of the file, as the records read it, and
// collects a line for each that cannot be shown as text.
class NameWalk {
 public:
  // What a name must be: text a person can be shown, or text that comes back the same from
  // the list's text form.
  enum class Test { kShowable, kEditable };

  NameWalk(std::istream& file, Test test) : reader_(file), test_(test) {}

  void walkSchool() {
    look("the school's name");
    const int32_t colleges = number();
    for (int32_t c = 0; c < colleges && reader_.ok(); ++c) {
      const std::string college = "college " + std::to_string(c + 1);
      look("the name of " + college);
      for (const char* kind : {"department", "institute"}) {
        const int32_t units = number();
        for (int32_t u = 0; u < units && reader_.ok(); ++u) {
          walkUnit(std::string(kind) + " " + std::to_string(u + 1) + " of " + college);
        }
      }
    }
  }

  size_t count() const { return count_; }
  const std::string& report() const { return report_; }
  // The lines that hold text after their number, which the next save drops.
  size_t dropped() const { return dropped_; }
  const std::string& droppedReport() const { return droppedReport_; }
  // What looks like a slip but may be meant: blanks at a name's ends, a teacher's name listed
  // twice, a course offered twice in one unit.
  size_t remarks() const { return remarks_; }
  const std::string& remarksReport() const { return remarksReport_; }

 private:
  void walkUnit(const std::string& unit) {
    look("the name of " + unit);
    const int32_t teachers = number();
    for (int32_t t = 0; t < teachers && reader_.ok(); ++t) {
      const std::string name(look("the name of teacher " + std::to_string(t + 1) + " of " + unit));
      const auto first = teacherLines_.emplace(name, reader_.textLine());
      if (!first.second) {
        remark("teacher " + name + " is listed again (first on line " +
               std::to_string(first.first->second) +
               "): every course of that name goes to the first");
      }
    }
    const int32_t courses = number();
    std::unordered_map<std::string, long> offered;  // code, year and semester: the first line
    for (int32_t k = 0; k < courses && reader_.ok(); ++k) {
      const std::string course = "course " + std::to_string(k + 1) + " of " + unit;
      look("the name of " + course);
      const std::string code(look("the code of " + course));
      const long codeLine = reader_.textLine();
      const int32_t year = number();
      const int32_t semester = number();
      look("the teacher's name of " + course);
      const std::string offering =
          code + '\n' + std::to_string(year) + '\n' + std::to_string(semester);
      const auto first = offered.emplace(offering, codeLine);
      if (!first.second && reader_.ok()) {
        remark(codeLine, "course " + code + " of year " + std::to_string(year) + ", semester " +
                             std::to_string(semester) + " is in " + unit +
                             " twice (first on line " + std::to_string(first.first->second) + ")");
      }
    }
  }

  // The next number, noting any text after it on its line.
  int32_t number() {
    const int32_t value = reader_.readNumber("");
    if (reader_.ok() && !reader_.afterNumber().empty()) {
      ++dropped_;
      droppedReport_ += "  line " + std::to_string(reader_.numberLine()) + ": read as " +
                        std::to_string(value) + "; the next save drops \"" + reader_.afterNumber() +
                        "\"\n";
    }
    return value;
  }

  void remark(const std::string& what) { remark(reader_.textLine(), what); }
  void remark(long line, const std::string& what) {
    ++remarks_;
    remarksReport_ += "  line " + std::to_string(line) + ": " + what + "\n";
  }

  // Reads the next name and notes what is wrong with it, if anything; the name, until the
  // next read.
  std::string_view look(const std::string& what) {
    const std::string_view name = reader_.readText("");
    if (!name.empty() && (isBlank(name.front()) || isBlank(name.back()))) {
      remark(what + " has blanks at its ends: \"" + std::string(name) +
             "\" (a lookup finds it only typed so)");
    }
    if (test_ == Test::kEditable) {
      scratch_.clear();
      if (utf8_.appendExactly(name, scratch_)) return name;
      ++count_;
      report_ += "  line " + std::to_string(reader_.textLine()) + ": " + what + "\n";
      return name;
    }
    const bool whole = utf8_.isWhole(name);
    bool control = false;
    for (const char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      control = control || byte < 0x20 || byte == 0x7F || byte == 0x80;
    }
    if (whole && !control) return name;
    ++count_;
    report_ += "  line " + std::to_string(reader_.textLine()) + ": " + what +
               (whole     ? " holds a control byte"
                : control ? " is not whole Big5 characters and "
                            "holds a control byte"
                          : " is not whole Big5 characters") +
               "\n";
    return name;
  }

  static bool isBlank(char c) { return c == ' ' || c == '\t'; }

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
  std::unordered_map<std::string, long> teacherLines_;  // each teacher's name: its first line
};

// Tells of the names that cannot be shown, and of the text after numbers, of `walk`, a walk
// of the whole file: findings, each with its line. How many.
size_t printFileFindings(const NameWalk& walk, std::ostream& out) {
  if (walk.count() > 0) {
    out << kDataFileName << ": " << counted(walk.count(), "name")
        << (walk.count() == 1 ? " is" : " are") << " not text that can be shown\n"
        << walk.report();
  }
  if (walk.dropped() > 0) {
    out << kDataFileName << ": " << counted(walk.dropped(), "line")
        << (walk.dropped() == 1 ? " holds" : " hold")
        << " text after its number, which the loader passes over and the next save drops\n"
        << walk.droppedReport();
  }
  return walk.count() + walk.dropped();
}

// Tells of what may be a slip, or meant: remarks, which fail no check.
void printRemarks(const NameWalk& walk, std::ostream& out) {
  if (walk.remarks() == 0) return;
  out << kDataFileName << ": " << counted(walk.remarks(), "remark")
      << " (not findings: each may be meant)\n"
      << walk.remarksReport();
}

// Checks the list; 1 whenever a finding is reported, so that a scheduled check can raise an
// alarm; remarks alone do not.
int check(std::ostream& out, std::ostream& err) {
  const std::unique_ptr<School> school = loadSchoolForOption(err);
  if (school == nullptr) return 1;
  size_t found = printCheck(*school, out);
  // The names and numbers are checked on the file itself, where each has its line.
  const DataFolder folder(kDataFileName);
  int fd = -1;
  FileFacts facts;
  if (folder.openFile(false, fd, facts) != DataFolder::Open::kOpened) {
    err << "Cannot open vemo2.txt!!\n";
    return 1;
  }
  FileInput file(fd);
  NameWalk walk(file, NameWalk::Test::kShowable);
  walk.walkSchool();
  found += printFileFindings(walk, out);
  found += printTail(school->listBytes(), facts.size, out);
  printRemarks(walk, out);
  out.flush();
  return out && found == 0 ? 0 : 1;
}

}  // namespace

size_t printBrokenNames(std::istream& file, std::ostream& out) {
  NameWalk walk(file, NameWalk::Test::kShowable);
  walk.walkSchool();
  if (walk.count() == 0) return 0;
  out << kDataFileName << ": " << counted(walk.count(), "name")
      << (walk.count() == 1 ? " is" : " are") << " not text that can be shown\n"
      << walk.report();
  return walk.count();
}

size_t printUneditableNames(std::istream& file, std::ostream& out) {
  NameWalk walk(file, NameWalk::Test::kEditable);
  walk.walkSchool();
  if (walk.count() == 0) return 0;
  out << "Cannot edit vemo2.txt: " << counted(walk.count(), "name")
      << (walk.count() == 1 ? " is" : " are")
      << " not Big5 text that comes back the same from UTF-8\n"
      << walk.report();
  return walk.count();
}

bool exportCourses(const School& school, std::ostream& out, std::string& failure) {
  // The program's own labels: the text form's, and the course details'.
  const CourseRow header = {"學院", "系所類別", "系所",     "課程名稱",    "課號",
                            "年度", "學期",     "授課教師", "授課教師在列"};
  return exportRows(
      header, [&](auto visit) { forEachCourseRow(school, visit); }, courseFailure, out, failure);
}

bool exportTeachers(const School& school, std::ostream& out, std::string& failure) {
  const TeacherRow header = {"學院", "系所類別", "系所", "教師", "授課數"};
  return exportRows(
      header, [&](auto visit) { forEachTeacherRow(school, visit); }, teacherFailure, out, failure);
}
