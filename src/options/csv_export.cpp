#include "options/csv_export.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "base/messages.h"
#include "base/name.h"
#include "list/course.h"
#include "list/teacher.h"
#include "list/unit_walk.h"
#include "text/big5_text.h"
#include "text/utf8_output.h"

namespace {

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
      why = messages::tr("{1} is not Big5");
      return i;
    }
    if (holdsControl(cells[i].text)) {
      why = messages::tr("{1} holds a control byte");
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
  explicit CsvWriter(std::ostream& out) : utf8_(out, "\xEF\xBB\xBF") {}

  template <size_t N>
  void row(const std::array<Cell, N>& cells) {
    row_.clear();
    for (size_t i = 0; i < N; ++i) {
      if (i > 0) row_ += ',';
      appendCell(cells[i]);
    }
    row_ += "\r\n";
    utf8_.append(row_);
  }

  // True when every row has reached the stream.
  bool finish() { return utf8_.finish(); }

 private:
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

  Utf8Output utf8_;
  std::string row_;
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
                              Cell::number(year), Cell::number(semester), course.teacherName(),
                              course.teacher() != nullptr ? "是" : "否"},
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
std::string fieldOf(const char* field, const std::string& place) {
  return messages::fill(field, {place});
}

// The failure for cell `bad` of a course's row at `place`.
std::string courseFailure(size_t bad, const RowPlace& place) {
  const std::string unit = unitPlace(place.college, place.kindWord, place.unit);
  using messages::tr;
  const std::string course = tr("course {1} of {2}", {std::to_string(place.item + 1), unit});
  switch (bad) {
    case 0:
      return fieldOf(tr("the name of {1}"), tr("college {1}", {std::to_string(place.college + 1)}));
    case 2:
      return fieldOf(tr("the name of {1}"), unit);
    case 4:
      return fieldOf(tr("the code of {1}"), course);
    case 7:
      return fieldOf(tr("the teacher's name of {1}"), course);
    default:
      return fieldOf(tr("the name of {1}"), course);
  }
}

// The failure for cell `bad` of a teacher's row at `place`.
std::string teacherFailure(size_t bad, const RowPlace& place) {
  const std::string unit = unitPlace(place.college, place.kindWord, place.unit);
  using messages::tr;
  if (bad == 0) {
    return fieldOf(tr("the name of {1}"), tr("college {1}", {std::to_string(place.college + 1)}));
  }
  if (bad == 2) return fieldOf(tr("the name of {1}"), unit);
  return fieldOf(tr("the name of {1}"),
                 tr("teacher {1} of {2}", {std::to_string(place.item + 1), unit}));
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
    failure = messages::fill(why, {failed(bad, place)});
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

}  // namespace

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
