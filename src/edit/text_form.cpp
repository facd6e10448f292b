#include "edit/text_form.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string_view>

#include "base/memory_input.h"
#include "base/messages.h"
#include "base/name.h"
#include "base/string_output.h"
#include "list/college.h"
#include "list/course.h"
#include "list/department.h"
#include "list/institute.h"
#include "list/school.h"
#include "list/teacher.h"
#include "text/big5_text.h"

namespace {

// The labels, in UTF-8 for the text and in Big5 for the reports, and the level of each.
enum Label {
  kSchool,
  kCollege,
  kDepartment,
  kInstitute,
  kTeacher,
  kCourse,
  kCode,
  kYear,
  kSemester,
  kCourseTeacher,
  kLabels
};
constexpr std::string_view kUtf8Labels[kLabels] = {u8"學校", u8"學院",    u8"學系", u8"研究所",
                                                   u8"教師", u8"課程",    u8"課號", u8"年度",
                                                   u8"學期", u8"授課教師"};
const char* const kBig5Labels[kLabels] = {"學校", "學院", "學系", "研究所", "教師",
                                          "課程", "課號", "年度", "學期",   "授課教師"};
const int kLevels[kLabels] = {0, 0, 1, 1, 2, 2, 3, 3, 3, 3};

const char* const kRemarks[] = {
    u8"# vemo2.txt 的課程清單, 一行一個欄位: 標籤, 冒號, 一個空格, 然後是內容.",
    u8"# 存檔並離開編輯器, 這份文字就存回 vemo2.txt; 不改 (或清空) 則什麼都不變.",
    u8"# 一門課程是 課程, 課號, 年度, 學期, 授課教師 五行, 依此順序; 以 # 開頭的行不算.",
};
// What starts each line of a refusal's remarks, so that the next reading can drop them.
constexpr std::string_view kReportMark = u8"# !! ";
const char kReportHeading[] =
    u8"以下各行無法讀入, 清單沒有存檔. 修正後存檔離開, 或清空內容以放棄修改:";

// The longest name the data file takes on a line.
constexpr size_t kLongestName = size_t{64} << 20;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One piece of a school's text, which write() lays out one after the other: the remarks with
// the school's line, a college's line, or a department's or an institute's lines with its
// teachers and courses. Exactly one of the four is set.
struct Piece {
  const School* school = nullptr;
  const College* college = nullptr;
  const Department* department = nullptr;
  const Institute* institute = nullptr;
};

// Writes the record lines of a school, each converted from Big5, failing at the first name
// that would not come back as the same bytes.
class Writer {
 public:
  Writer(const char* lineEnd, std::ostream& out) : lineEnd_(lineEnd), out_(out) {
    text_.reserve(kBufferSize + (kBufferSize >> 2));
  }

  void remarks() {
    for (const char* remark : kRemarks) text_.append(remark).append(lineEnd_);
  }

  // True when every name came out whole and every byte reached the stream.
  bool school(const School& school) {
    line(kSchool, school.name.view());
    for (const auto& college : school.colleges) {
      line(kCollege, college->name.view());
      for (const auto& unit : college->departments) this->unit(kDepartment, *unit);
      for (const auto& unit : college->institutes) this->unit(kInstitute, *unit);
    }
    return finish();
  }

  void piece(const Piece& piece) {
    if (piece.school != nullptr) {
      remarks();
      line(kSchool, piece.school->name.view());
    } else if (piece.college != nullptr) {
      line(kCollege, piece.college->name.view());
    } else if (piece.department != nullptr) {
      unit(kDepartment, *piece.department);
    } else {
      unit(kInstitute, *piece.institute);
    }
  }

  // True when every name written came out whole and every byte reached the stream.
  bool finish() {
    drain();
    return ok_ && out_;
  }

 private:
  template <class Unit>
  void unit(Label label, const Unit& unit) {
    line(label, unit.name.view());
    for (const auto& teacher : unit.teachers) line(kTeacher, teacher->name.view());
    Course::visitInOrder(unit.courses, [&](const Course& course) {
      line(kCourse, course.name.view());
      line(kCode, course.code.view());
      number(kYear, course.year);
      number(kSemester, course.semester);
      line(kCourseTeacher, course.teacherName().view());
    });
  }

  void line(Label label, std::string_view value) {
    text_.append(kIndent, static_cast<size_t>(kLevels[label]) * 2);
    text_.append(kUtf8Labels[label]).append(": ", 2);
    ok_ = utf8_.appendExactly(value, text_) && ok_;
    text_.append(lineEnd_);
    if (text_.size() >= kBufferSize) drain();
  }

  void drain() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

  void number(Label label, int32_t value) {
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    line(label, std::string_view(digits, static_cast<size_t>(written.ptr - digits)));
  }

  static constexpr size_t kBufferSize = 64 << 10;
  static constexpr char kIndent[] = "      ";  // the deepest level's

  std::string_view lineEnd_;
  std::ostream& out_;
  std::string text_;  // the lines not yet written
  Big5Text utf8_{Big5Text::Direction::kToUtf8};
  bool ok_ = true;
};

// The pieces of the text of `school`, in order.
std::vector<Piece> piecesOf(const School& school) {
  std::vector<Piece> pieces;
  pieces.push_back(Piece{&school});
  for (const auto& college : school.colleges) {
    pieces.push_back(Piece{nullptr, college.get()});
    for (const auto& unit : college->departments) {
      pieces.push_back(Piece{nullptr, nullptr, unit.get()});
    }
    for (const auto& unit : college->institutes) {
      pieces.push_back(Piece{nullptr, nullptr, nullptr, unit.get()});
    }
  }
  return pieces;
}

template <class Unit>
size_t linesOf(const Unit& unit) {
  return 1 + unit.teachers.size() + 5 * unit.courses.size();
}

size_t linesOf(const Piece& piece) {
  if (piece.school != nullptr) return std::size(kRemarks) + 1;
  if (piece.college != nullptr) return 1;
  return piece.department != nullptr ? linesOf(*piece.department) : linesOf(*piece.institute);
}

// Calls `visit` with every name that the lines of `unit` hold, but for the teacher's names of
// courses linked to a teacher: each of those is the name of a teacher of the list, whose own
// line has it.
template <class Unit, class Visit>
void visitNames(const Unit& unit, Visit visit) {
  visit(unit.name.view());
  for (const auto& teacher : unit.teachers) visit(teacher->name.view());
  for (const auto& course : unit.courses) {
    visit(course->name.view());
    visit(course->code.view());
    if (course->teacher() == nullptr) visit(course->teacherName().view());
  }
}

template <class Visit>
void visitNames(const Piece& piece, Visit visit) {
  if (piece.school != nullptr) return visit(piece.school->name.view());
  if (piece.college != nullptr) return visit(piece.college->name.view());
  if (piece.department != nullptr) return visitNames(*piece.department, visit);
  visitNames(*piece.institute, visit);
}

// True when the two units' lines are the same.
template <class Unit>
bool sameLines(const Unit& a, const Unit& b) {
  const auto sameTeacher = [](const auto& x, const auto& y) { return x->name == y->name.view(); };
  return a.name == b.name.view() &&
         std::equal(a.teachers.begin(), a.teachers.end(), b.teachers.begin(), b.teachers.end(),
                    sameTeacher) &&
         Course::sameInOrder(a.courses, b.courses);
}

bool sameLines(const Piece& a, const Piece& b) {
  if (a.school != nullptr || b.school != nullptr) {
    return a.school != nullptr && b.school != nullptr && a.school->name == b.school->name.view();
  }
  if (a.college != nullptr || b.college != nullptr) {
    return a.college != nullptr && b.college != nullptr &&
           a.college->name == b.college->name.view();
  }
  if (a.department != nullptr || b.department != nullptr) {
    return a.department != nullptr && b.department != nullptr &&
           sameLines(*a.department, *b.department);
  }
  return sameLines(*a.institute, *b.institute);
}

// True when every name of pieces [first, last) can be in the text form.
bool allWritable(const std::vector<Piece>& pieces, size_t first, size_t last) {
  Big5Text utf8(Big5Text::Direction::kToUtf8);
  bool writable = true;
  for (size_t i = first; i < last && writable; ++i) {
    visitNames(pieces[i],
               [&](std::string_view name) { writable = writable && utf8.isExact(name); });
  }
  return writable;
}

// The text of pieces [first, last) in `text`; false when a name cannot be in it.
bool writePieces(const std::vector<Piece>& pieces, size_t first, size_t last, std::string& text) {
  StringOutput out;
  Writer writer("\n", out);
  for (size_t i = first; i < last; ++i) writer.piece(pieces[i]);
  const bool written = writer.finish();
  text = out.take();
  return written;
}

// A name kept while reading, as where it stands in the reader's Big5 names.
struct Ref {
  size_t at = 0;
  size_t size = 0;
};

struct CourseText {
  Ref name, code, teacher;
  int32_t year = 0, semester = 0;
};

// A unit's teachers and courses follow one another among all that were read: a unit takes
// them only while it is the last unit read.
struct UnitText {
  Ref name;
  size_t firstTeacher = 0, teachers = 0;
  size_t firstCourse = 0, courses = 0;
};

struct CollegeText {
  Ref name;
  std::vector<UnitText> departments, institutes;
};

// Where the line that starts at `start` ends (`end`: its line end, or the text's end) and the
// next begins. A line ends with LF, CR LF, or a CR alone, as old Mac editors end it.
size_t lineEndAfter(std::string_view text, size_t start, size_t& end) {
  // Two searches of one byte each, which memchr() makes fast: find_first_of() looks each byte
  // up in the set, at a call a byte.
  const char* const begin = text.data() + start;
  const size_t rest = text.size() - start;
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', rest));
  const size_t lineSize = lf != nullptr ? static_cast<size_t>(lf - begin) : rest;
  const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', lineSize));
  if (cr == nullptr) {
    end = start + lineSize;
    return lf != nullptr ? end + 1 : end;
  }
  end = start + static_cast<size_t>(cr - begin);
  return cr + 1 == lf ? end + 2 : end + 1;
}

// Reads the text line by line into the records' names and numbers, reporting each line at
// fault and going on as if it were not there.
class Reader {
 public:
  explicit Reader(std::vector<TextForm::Report>& reports) : reports_(reports) {}

  // Reads the lines of `in`, which holds about `size` bytes.
  void read(std::istream& in, size_t size) {
    names_.reserve(size);  // Big5 is never longer than its UTF-8
    // A course takes five lines of at least 79 bytes: room for every course at once.
    courses_.reserve(size / 79 + 1);
    std::string line;  // up to an LF
    for (bool first = true; std::getline(in, line); first = false) {
      std::string_view rest = line;
      if (first && rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
      // A CR alone ends a line too, as old Mac editors end it.
      size_t cr;
      while ((cr = rest.find('\r')) != std::string_view::npos && cr + 1 < rest.size()) {
        take(rest.substr(0, cr));
        rest.remove_prefix(cr + 1);
      }
      // The last line ends with the LF, a CR LF, or the text's end, after a CR or none.
      take(rest.substr(0, cr));
    }
    if (in.bad()) return;  // not read to its end: nothing more to say of it
    if (courseOpen_) {
      cutShort(messages::tr("the course is cut short: expected {1} before the end of the text"), 0);
    }
    // A course cut short is told at its own line, found only further on.
    std::stable_sort(
        reports_.begin(), reports_.end(),
        [](const TextForm::Report& a, const TextForm::Report& b) { return a.line < b.line; });
  }

  bool empty() const { return !anyRecord_; }

  // The data file of what was read, in the form a save writes it.
  void writeDataFile(std::string& out) const {
    // A line of the text gives at most a name and its line end, and two counts of at most
    // eleven digits and a sign each.
    out.reserve(names_.size() + static_cast<size_t>(line_) * 27);
    name(out, school_);
    number(out, static_cast<int64_t>(colleges_.size()));
    for (const CollegeText& college : colleges_) {
      name(out, college.name);
      number(out, static_cast<int64_t>(college.departments.size()));
      for (const UnitText& unit : college.departments) writeUnit(out, unit);
      number(out, static_cast<int64_t>(college.institutes.size()));
      for (const UnitText& unit : college.institutes) writeUnit(out, unit);
    }
  }

 private:
  void take(std::string_view line) {
    ++line_;
    readLine(line);
  }

  void readLine(std::string_view line) {
    if (isMergeMark(line)) {
      anyRecord_ = true;
      return report(
          messages::tr("a mark of a carried-over edit where both sides changed these lines: keep "
                       "the lines you want and remove the marks"));
    }
    size_t at = 0;
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size() || line[at] == '#') return;
    anyRecord_ = true;
    const size_t colon = line.find(':', at);
    if (colon == std::string_view::npos) {
      return report(messages::tr("no colon: a record line is a label, a colon and the value"));
    }
    size_t labelEnd = colon;
    while (labelEnd > at && isBlank(line[labelEnd - 1])) --labelEnd;
    const Label label = labelOf(line.substr(at, labelEnd - at));
    if (label == kLabels) {
      return report(messages::tr("unknown label: the labels are {1}",
                                 {"學校 學院 學系 研究所 教師 課程 課號 年度 學期 授課教師"}));
    }
    size_t valueAt = colon + 1;
    if (valueAt < line.size() && isBlank(line[valueAt])) ++valueAt;
    take(label, line, valueAt);
  }

  // Seven of one mark character open a mark line.
  static bool isMergeMark(std::string_view line) {
    if (line.size() < 7 || (line[0] != '<' && line[0] != '=' && line[0] != '>')) return false;
    return line.find_first_not_of(line[0]) >= 7;
  }

  // The label that `word` is, trying first the one that a course's fields have next.
  Label labelOf(std::string_view word) const {
    if (courseOpen_ && word == kUtf8Labels[nextField_]) return nextField_;
    for (int label = 0; label < kLabels; ++label) {
      if (word == kUtf8Labels[label]) return static_cast<Label>(label);
    }
    return kLabels;
  }

  // Takes the field `label`, whose value starts at `valueAt` of `line`, where it belongs.
  void take(Label label, std::string_view line, size_t valueAt) {
    if (label >= kCode) return takeCourseField(label, line, valueAt);
    if (courseOpen_) {
      cutShort(messages::tr("the course is cut short: expected {1} before line {m}"), line_);
    }
    absorbing_ = false;
    if (label != kSchool && !haveSchool_ && !schoolReported_) {
      schoolReported_ = true;
      report(messages::tr("expected {1} (the school's name) before every other record line",
                          {kBig5Labels[kSchool]}));
    }
    switch (label) {
      case kSchool:
        if (haveSchool_) {
          return report(
              messages::tr("a second {1}: the text holds one school", {kBig5Labels[kSchool]}));
        }
        haveSchool_ = true;
        school_ = keep(line, valueAt);
        return;
      case kCollege:
        colleges_.emplace_back();
        colleges_.back().name = keep(line, valueAt);
        unit_ = nullptr;
        return;
      case kDepartment:
      case kInstitute: {
        if (colleges_.empty()) {
          return report(
              messages::tr("{1} before any {2}", {kBig5Labels[label], kBig5Labels[kCollege]}));
        }
        auto& units =
            label == kDepartment ? colleges_.back().departments : colleges_.back().institutes;
        units.emplace_back();
        unit_ = &units.back();
        unit_->name = keep(line, valueAt);
        unit_->firstTeacher = teachers_.size();
        unit_->firstCourse = courses_.size();
        return;
      }
      case kTeacher:
        if (unit_ == nullptr) return reportNoUnit(label);
        teachers_.push_back(keep(line, valueAt));
        ++unit_->teachers;
        return;
      default:  // kCourse
        if (unit_ == nullptr) return reportNoUnit(label);
        courses_.emplace_back();
        courses_.back().name = keep(line, valueAt);
        ++unit_->courses;
        courseOpen_ = true;
        courseLine_ = line_;
        nextField_ = kCode;
        return;
    }
  }

  void takeCourseField(Label label, std::string_view line, size_t valueAt) {
    if (absorbing_) return;  // the rest of a course already reported
    if (!courseOpen_) {
      return report(messages::tr("{1} outside a course: a course is {2}, in that order",
                                 {kBig5Labels[label], "課程, 課號, 年度, 學期, 授課教師"}));
    }
    if (label != nextField_) {
      reports_.push_back(
          {line_, messages::tr("expected {1} of the course of line {m}", {kBig5Labels[nextField_]}),
           courseLine_});
      courseOpen_ = false;
      absorbing_ = true;
      return;
    }
    CourseText& course = courses_.back();
    switch (label) {
      case kCode:
        course.code = keep(line, valueAt);
        break;
      case kYear:
        course.year = numberOf(label, line.substr(valueAt));
        break;
      case kSemester:
        course.semester = numberOf(label, line.substr(valueAt));
        break;
      default:  // kCourseTeacher
        course.teacher = keep(line, valueAt);
        courseOpen_ = false;
        return;
    }
    nextField_ = static_cast<Label>(label + 1);
  }

  // Reports the open course as cut short, in the words of `pattern` ({1} the field expected,
  // {m} the line `line` unless 0).
  void cutShort(const char* pattern, long line) {
    courseOpen_ = false;
    reports_.push_back({courseLine_, messages::fill(pattern, {kBig5Labels[nextField_]}), line});
  }

  // The value from `valueAt` of `line`, in Big5 among the names; an empty name, after a
  // report naming the column, where it is not UTF-8 or holds a character that Big5 lacks.
  Ref keep(std::string_view line, size_t valueAt) {
    const std::string_view value = line.substr(valueAt);
    Ref ref{names_.size(), 0};
    if (!big5_.append(value, names_)) {
      reportCharacter(line, valueAt);
      return Ref{};
    }
    ref.size = names_.size() - ref.at;
    if (ref.size <= kLongestName) return ref;
    names_.resize(ref.at);
    report(messages::tr("the name is longer than 64 MiB, more than the data file takes on a line"));
    return Ref{};
  }

  void reportCharacter(std::string_view line, size_t valueAt) {
    size_t column = 1;
    for (size_t i = 0; i < line.size(); ++column) {
      const auto lead = static_cast<unsigned char>(line[i]);
      size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      length = std::min(length, line.size() - i);
      std::string ignored;
      if (i >= valueAt && !big5_.append(line.substr(i, length), ignored)) {
        const bool utf8 = isUtf8Character(line.substr(i, length));
        return report(
            utf8 ? messages::tr("column {1}: a character that Big5 cannot hold",
                                {std::to_string(column)})
                 : messages::tr("column {1}: bytes that are not UTF-8", {std::to_string(column)}));
      }
      i += length;
    }
    report(messages::tr("a character that Big5 cannot hold"));
  }

  static bool isUtf8Character(std::string_view c) {
    const auto lead = static_cast<unsigned char>(c[0]);
    const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
                          : lead >= 0xE0               ? 3
                          : lead >= 0xC2               ? 2
                                                       : 0;
    if (length == 0 || c.size() != length) return false;
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(c[i]) & 0xC0) != 0x80) return false;
    }
    return true;
  }

  // The number that `value` holds, blanks around it ignored; 0 after a report when none.
  int32_t numberOf(Label label, std::string_view value) {
    while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
    while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
      negative = value.front() == '-';
      value.remove_prefix(1);
    }
    const auto notANumber = [&] {
      report(messages::tr("{1} must be a number", {kBig5Labels[label]}));
      return 0;
    };
    if (value.empty()) return notANumber();
    int64_t magnitude = 0;
    for (const char c : value) {
      if (c < '0' || c > '9') return notANumber();
      magnitude = std::min<int64_t>(magnitude * 10 + (c - '0'), int64_t{1} << 32);
    }
    const int64_t number = negative ? -magnitude : magnitude;
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
      report(messages::tr("{1} does not fit: a number from -2147483648 to 2147483647",
                          {kBig5Labels[label]}));
      return 0;
    }
    return static_cast<int32_t>(number);
  }

  void report(const std::string& what) { reports_.push_back({line_, what}); }
  void reportNoUnit(Label label) {
    report(messages::tr("{1} before any {2} or {3}",
                        {kBig5Labels[label], kBig5Labels[kDepartment], kBig5Labels[kInstitute]}));
  }

  void name(std::string& out, Ref ref) const {
    out.append(names_, ref.at, ref.size).append(1, '\n');
  }
  static void number(std::string& out, int64_t value) {
    out.append(std::to_string(value)).append(1, '\n');
  }

  void writeUnit(std::string& out, const UnitText& unit) const {
    name(out, unit.name);
    number(out, static_cast<int64_t>(unit.teachers));
    for (size_t t = 0; t < unit.teachers; ++t) name(out, teachers_[unit.firstTeacher + t]);
    number(out, static_cast<int64_t>(unit.courses));
    for (size_t k = 0; k < unit.courses; ++k) {
      const CourseText& course = courses_[unit.firstCourse + k];
      name(out, course.name);
      name(out, course.code);
      number(out, course.year);
      number(out, course.semester);
      name(out, course.teacher);
    }
  }

  std::vector<TextForm::Report>& reports_;
  Big5Text big5_{Big5Text::Direction::kFromUtf8};
  std::string names_;  // every name read, in Big5, one after the other
  Ref school_;
  std::vector<CollegeText> colleges_;
  std::vector<Ref> teachers_;        // every unit's, in the order read
  std::vector<CourseText> courses_;  // likewise
  UnitText* unit_ = nullptr;         // the unit that teachers and courses go to
  long line_ = 0;
  bool anyRecord_ = false;
  bool haveSchool_ = false;
  bool schoolReported_ = false;
  bool courseOpen_ = false;  // the last course still waits for `nextField_`
  bool absorbing_ = false;   // the rest of a reported course is being passed over
  long courseLine_ = 0;
  Label nextField_ = kCode;
};

}  // namespace

bool TextForm::write(const School& school, const char* lineEnd, std::ostream& out) {
  Writer writer(lineEnd, out);
  writer.remarks();
  return writer.school(school);
}

bool TextForm::writeDifference(const School& before, const School& after, size_t context,
                               std::string& textBefore, std::string& textAfter, size_t& skipped) {
  const std::vector<Piece> a = piecesOf(before), b = piecesOf(after);
  size_t head = 0;  // the pieces both share at their start
  while (head < a.size() && head < b.size() && sameLines(a[head], b[head])) ++head;
  size_t tail = 0;  // and at their end, after those
  while (tail < a.size() - head && tail < b.size() - head &&
         sameLines(a[a.size() - 1 - tail], b[b.size() - 1 - tail])) {
    ++tail;
  }
  // With the context on either side, from shared pieces, as many as it takes.
  size_t first = head;
  for (size_t lines = 0; first > 0 && lines < context;) lines += linesOf(a[--first]);
  size_t kept = 0;  // of the shared pieces at the end
  for (size_t lines = 0; kept < tail && lines < context; ++kept) {
    lines += linesOf(a[a.size() - tail + kept]);
  }
  skipped = 0;
  for (size_t i = 0; i < first; ++i) skipped += linesOf(a[i]);
  textBefore.clear();
  textAfter.clear();
  if (head == a.size() && head == b.size()) return allWritable(a, 0, a.size());
  // The pieces left out are the same in both lists: those of one are looked at for both.
  const size_t lastBefore = a.size() - tail + kept, lastAfter = b.size() - tail + kept;
  return allWritable(a, 0, first) && allWritable(a, lastBefore, a.size()) &&
         writePieces(a, first, lastBefore, textBefore) &&
         writePieces(b, first, lastAfter, textAfter);
}

TextForm::Outcome TextForm::read(std::string_view text, std::string& dataFile,
                                 std::vector<Report>& reports) {
  MemoryInput in(text);
  const Outcome outcome = read(in, text.size(), dataFile, reports);
  if (outcome == Outcome::kUnread) throw std::bad_alloc();  // in memory, only memory fails
  return outcome;
}

TextForm::Outcome TextForm::read(std::istream& in, size_t size, std::string& dataFile,
                                 std::vector<Report>& reports) {
  Reader reader(reports);
  reader.read(in, size);
  if (in.bad()) return Outcome::kUnread;
  if (!reports.empty()) return Outcome::kRefused;
  if (reader.empty()) return Outcome::kEmpty;
  reader.writeDataFile(dataFile);
  return Outcome::kRead;
}

std::vector<TextForm::Report> TextForm::shownReports(const std::vector<Report>& reports,
                                                     size_t& others) {
  const size_t shown = reports.size() < kReportsShown ? reports.size() : kReportsShown;
  others = reports.size() - shown;
  return std::vector<Report>(reports.begin(), reports.begin() + static_cast<long>(shown));
}

std::string TextForm::othersLine(size_t others) {
  return messages::trn("and {n} other line at fault", "and {n} other lines at fault",
                       static_cast<long long>(others));
}

std::string_view TextForm::withoutReports(std::string_view edited) {
  while (edited.substr(0, kReportMark.size()) == kReportMark) {
    size_t end = 0;
    edited.remove_prefix(lineEndAfter(edited, 0, end));
  }
  return edited;
}

std::string TextForm::withReports(std::string_view edited, const std::vector<Report>& all,
                                  const std::string& name, const char* lineEnd) {
  size_t others = 0;
  const std::vector<Report> reports = shownReports(all, others);
  // The old report's remarks stand first, each line opening with the mark.
  long dropped = 0;
  while (edited.substr(0, kReportMark.size()) == kReportMark) {
    size_t end = 0;
    edited.remove_prefix(lineEndAfter(edited, 0, end));
    ++dropped;
  }
  const long added = static_cast<long>(reports.size()) + 1 + (others > 0 ? 1 : 0);
  std::string text;
  text.append(kReportMark).append(kReportHeading).append(lineEnd);
  Big5Text utf8(Big5Text::Direction::kToUtf8);
  for (const Report& report : reports) {
    const long shift = added - dropped;  // every line number, as the new text has it
    std::string line = messages::tr(
        "{1}: line {2}: {3}", {name, std::to_string(report.line + shift), report.said(shift)});
    text.append(kReportMark);
    utf8.appendReplacing(line, text);
    text.append(lineEnd);
  }
  if (others > 0) text.append(kReportMark).append(name + ": " + othersLine(others)).append(lineEnd);
  text.append(edited);
  return text;
}
