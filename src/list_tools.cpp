#include "list_tools.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "big5_text.h"
#include "college.h"
#include "course.h"
#include "department.h"
#include "institute.h"
#include "program.h"
#include "school.h"
#include "teacher.h"

namespace {

const char kUsage[] =
    "Usage: courses [--check | --export courses | --export teachers | --help | --version]\n"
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
    "Options (each reads vemo2.txt and never writes it):\n"
    "  --check             load the list; print its size and every course whose teacher\n"
    "                      is not listed (exit status 1 when the list cannot be read)\n"
    "  --export courses    the courses as CSV in UTF-8 on standard output\n"
    "  --export teachers   the teachers as CSV in UTF-8 on standard output\n"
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

// RFC 4180 rows, built in Big5 and turned into UTF-8 a row at a time. The bytes that call for
// quotes (comma, quote, CR, LF, blank) are ASCII, and no Big5 character holds one, so the quoting
// can be decided on the Big5 bytes.
class CsvWriter {
 public:
  // Adds a row of `fields`. False, with the index of the first field that is not Big5 in
  // `badField`, when a field is not Big5; nothing is added then.
  bool row(std::initializer_list<std::string_view> fields, size_t& badField) {
    row_.clear();
    bool first = true;
    for (const std::string_view field : fields) {
      if (!first) row_ += ',';
      first = false;
      appendField(field);
    }
    row_ += "\r\n";
    if (utf8_.append(row_, csv_)) return true;
    std::string scratch;
    badField = 0;
    for (const std::string_view field : fields) {
      if (!utf8_.append(field, scratch)) return false;
      ++badField;
    }
    return false;
  }

  std::string take() { return std::move(csv_); }

 private:
  void appendField(std::string_view field) {
    const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quoted) {
      row_ += field;
      return;
    }
    row_ += '"';
    for (const char c : field) {
      if (c == '"') row_ += '"';
      row_ += c;
    }
    row_ += '"';
  }

  Big5Text utf8_{Big5Text::Direction::kToUtf8};
  std::string row_;
  std::string csv_;
};

// Writes all of `bytes` to `out`, as bytes; false when that failed.
bool writeBytes(const std::string& bytes, std::ostream& out) {
#ifdef _WIN32
  out.flush();
  (void)_setmode(_fileno(stdout), _O_BINARY);  // the rows end in CR LF already
#endif
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}

int check(std::ostream& out, std::ostream& err) {
  const std::unique_ptr<School> school = loadSchool(err);
  if (school == nullptr) return 1;
  printCheck(*school, out);
  out.flush();
  return out ? 0 : 1;
}

int exportList(const std::string& what, std::ostream& out, std::ostream& err) {
  const std::unique_ptr<School> school = loadSchool(err);
  if (school == nullptr) return 1;
  std::string csv, failure;
  const bool exported = what == "courses" ? exportCourses(*school, csv, failure)
                                          : exportTeachers(*school, csv, failure);
  if (!exported) {
    err << "Cannot export vemo2.txt: " << failure << '\n';
    return 1;
  }
  return writeBytes(csv, out) ? 0 : 1;
}

}  // namespace

int runOptions(const std::vector<std::string>& options, std::ostream& out, std::ostream& err) {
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
  if (options.size() == 2 && options[0] == "--export" &&
      (options[1] == "courses" || options[1] == "teachers")) {
    return exportList(options[1], out, err);
  }
  err << "courses: unknown option";
  for (const std::string& option : options) err << ' ' << option;
  err << "; see courses --help\n";
  return 2;
}

void printCheck(const School& school, std::ostream& out) {
  size_t units = 0, courses = 0;
  std::string unlisted;  // one line for each course whose teacher is not listed
  size_t unlistedCount = 0;
  forEachUnit(school,
              [&](size_t, const College&, const char*, const char*, size_t, const auto& unit) {
                ++units;
                courses += unit.courses.size();
                for (const auto& course : unit.courses) {
                  if (course->teacher != nullptr) continue;
                  ++unlistedCount;
                  unlisted.append("  ").append(unit.name).append(": ").append(course->name);
                  unlisted.append(" (").append(course->code).append("), taught by ");
                  unlisted.append(course->teacherName).append("\n");
                }
              });
  out << kDataFileName << ": " << counted(school.colleges.size(), "college") << ", "
      << counted(units, "unit") << ", "
      << counted(school.teacherRegistry.teachers().size(), "teacher") << ", "
      << counted(courses, "course") << "; ";
  if (unlistedCount == 0) {
    out << "every course names a listed teacher\n";
  } else {
    out << counted(unlistedCount, "course") << (unlistedCount == 1 ? " names" : " name")
        << " a teacher who is not listed\n"
        << unlisted;
  }
}

// The failure for a field that is not Big5: "the code of course 3 of department 1 of college 2
// is not Big5".
std::string fieldOf(const char* fieldName, const std::string& place) {
  return std::string("the ") + fieldName + " of " + place + " is not Big5";
}

bool exportCourses(const School& school, std::string& csv, std::string& failure) {
  CsvWriter writer;
  size_t bad = 0;
  writer.row({"college", "unit kind", "unit", "course", "code", "year", "semester", "teacher",
              "teacher listed"},
             bad);
  forEachUnit(school, [&](size_t c, const College& college, const char* kind, const char* kindWord,
                          size_t u, const auto& unit) {
    for (size_t k = 0; failure.empty() && k < unit.courses.size(); ++k) {
      const Course& course = *unit.courses[k];
      const std::string year = std::to_string(course.year);
      const std::string semester = std::to_string(course.semester);
      if (writer.row({college.name, kind, unit.name, course.name, course.code, year, semester,
                      course.teacherName, course.teacher != nullptr ? "yes" : "no"},
                     bad)) {
        continue;
      }
      const std::string place =
          "course " + std::to_string(k + 1) + " of " + unitPlace(c, kindWord, u);
      switch (bad) {
        case 0:
          failure = fieldOf("name", "college " + std::to_string(c + 1));
          break;
        case 2:
          failure = fieldOf("name", unitPlace(c, kindWord, u));
          break;
        case 4:
          failure = fieldOf("code", place);
          break;
        case 7:
          failure = fieldOf("teacher's name", place);
          break;
        default:
          failure = fieldOf("name", place);
          break;
      }
    }
  });
  if (!failure.empty()) return false;
  csv = writer.take();
  return true;
}

bool exportTeachers(const School& school, std::string& csv, std::string& failure) {
  CsvWriter writer;
  size_t bad = 0;
  writer.row({"college", "unit kind", "unit", "teacher", "courses"}, bad);
  forEachUnit(school, [&](size_t c, const College& college, const char* kind, const char* kindWord,
                          size_t u, const auto& unit) {
    for (size_t t = 0; failure.empty() && t < unit.teachers.size(); ++t) {
      const Teacher& teacher = *unit.teachers[t];
      const std::string courses = std::to_string(teacher.courses.size());
      if (writer.row({college.name, kind, unit.name, teacher.name, courses}, bad)) continue;
      if (bad == 0) {
        failure = fieldOf("name", "college " + std::to_string(c + 1));
      } else if (bad == 2) {
        failure = fieldOf("name", unitPlace(c, kindWord, u));
      } else {
        failure = fieldOf("name",
                          "teacher " + std::to_string(t + 1) + " of " + unitPlace(c, kindWord, u));
      }
    }
  });
  if (!failure.empty()) return false;
  csv = writer.take();
  return true;
}
