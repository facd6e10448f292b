#include "options/html_export.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/messages.h"
#include "list/college.h"
#include "list/course.h"
#include "list/school.h"
#include "list/teacher.h"
#include "list/unit_walk.h"
#include "options/page/page_assets.h"
#include "text/big5_characters.h"
#include "text/big5_text.h"
#include "text/utf8_output.h"

namespace {

// Big5 text written as the page's UTF-8, through a buffer: markup and labels as they are, and
// names escaped, so that no name can open a tag, an attribute or a character reference, and
// each control byte shown as a visible escape (^[ for ESC), as at a terminal. Every piece must
// be whole Big5 characters, so that the buffer never ends inside one.
class PageWriter {
 public:
  explicit PageWriter(std::ostream& out) : utf8_(out) {}

  // Markup and the program's own labels.
  PageWriter& operator<<(std::string_view big5) {
    big5_ += big5;
    if (big5_.size() >= Utf8Output::kBufferSize) drain();
    return *this;
  }
  PageWriter& operator<<(int32_t number) { return *this << std::to_string(number); }
  PageWriter& operator<<(size_t number) { return *this << std::to_string(number); }

  // A name, as text.
  PageWriter& name(std::string_view big5) {
    for (size_t at = 0; at < big5.size();) {
      const size_t length = big5::characterLength(big5, at);
      if (length == 2) {
        big5_.append(big5, at, 2);
      } else {
        appendEscaped(static_cast<unsigned char>(big5[at]));
      }
      at += length;
    }
    return *this;
  }

  // True when the whole page has reached the stream.
  bool finish() {
    drain();
    return utf8_.finish();
  }

 private:
  void appendEscaped(unsigned char c) {
    switch (c) {
      case '&':
        big5_ += "&amp;";
        return;
      case '<':
        big5_ += "&lt;";
        return;
      case '>':
        big5_ += "&gt;";
        return;
      case '"':
        big5_ += "&quot;";
        return;
      case '\'':
        big5_ += "&#39;";
        return;
      default:
        break;
    }
    if (c == 0x7F) {
      big5_ += "^?";
    } else if (c == 0x80) {
      big5_ += "&lt;80&gt;";  // what code page 950 makes the C1 control U+0080
    } else if (c < 0x20) {
      big5_ += '^';
      big5_ += static_cast<char>(c + 0x40);
    } else {
      big5_ += static_cast<char>(c);
    }
  }

  void drain() {
    utf8_.append(big5_);
    big5_.clear();
  }

  Utf8Output utf8_;
  std::string big5_;
};

// The first name of `unit`, the `u`-th of its kind in college `c`, that is not Big5, as the
// export names it ("the code of course 2 of department 1 of college 1"); empty when all are.
template <class Unit>
std::string unitNotBig5(const Unit& unit, size_t c, const char* kindWord, size_t u,
                        Big5Text& big5) {
  const std::string place = unitPlace(c, kindWord, u);
  using messages::tr;
  if (!big5.isWhole(unit.name.view())) return tr("the name of {1}", {place});
  for (size_t t = 0; t < unit.teachers.size(); ++t) {
    if (big5.isWhole(unit.teachers[t]->name.view())) continue;
    return tr("the name of {1}", {tr("teacher {1} of {2}", {std::to_string(t + 1), place})});
  }
  for (size_t k = 0; k < unit.courses.size(); ++k) {
    const Course& course = *unit.courses[k];
    const char* field = !big5.isWhole(course.name.view())   ? tr("the name of {1}")
                        : !big5.isWhole(course.code.view()) ? tr("the code of {1}")
                        : !big5.isWhole(course.teacherName().view())
                            ? tr("the teacher's name of {1}")
                            : nullptr;
    if (field != nullptr) {
      return messages::fill(field, {tr("course {1} of {2}", {std::to_string(k + 1), place})});
    }
  }
  return "";
}

// The first name of `school`, in the order of the file, that is not Big5, with what the
// export says of it; empty when every name is.
std::string firstNotBig5(const School& school) {
  Big5Text big5(Big5Text::Direction::kToUtf8);
  if (!big5.isWhole(school.name.view())) {
    return messages::tr("{1} is not Big5", {messages::tr("the school's name")});
  }
  std::string failure;
  for (size_t c = 0; c < school.colleges.size() && failure.empty(); ++c) {
    const College& college = *school.colleges[c];
    if (!big5.isWhole(college.name.view()))
      failure =
          messages::tr("the name of {1}", {messages::tr("college {1}", {std::to_string(c + 1)})});
    forEachUnitOf(college, [&](const char*, const char* kindWord, size_t u, const auto& unit) {
      if (failure.empty()) failure = unitNotBig5(unit, c, kindWord, u, big5);
    });
  }
  return failure.empty() ? failure : messages::tr("{1} is not Big5", {failure});
}

// The id of a unit's section: c2-d1 for the first department of the second college.
std::string unitId(size_t college, const char* kindWord, size_t unit) {
  return "c" + std::to_string(college + 1) + "-" + kindWord[0] + std::to_string(unit + 1);
}

void writeHead(const School& school, const PageDates& dates, PageWriter& page) {
  page << "<!DOCTYPE html>\n<html lang=\"zh-Hant\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
       << "script-src 'sha256-" << page_assets::kScriptHash << "'; style-src 'sha256-"
       << page_assets::kStyleHash << "'; base-uri 'none'; form-action 'none'\">\n"
       << "<title>";
  page.name(school.name.view()) << "</title>\n<style>" << page_assets::kStyle << "</style>\n";
  page << "</head>\n<body>\n<header>\n<h1>";
  page.name(school.name.view()) << "</h1>\n";
  // A page that is printed or posted says how old its list is.
  page << "<p class=\"dates\">清單修改於 <time datetime=\"" << dates.changedMachine << "\">"
       << dates.changed << "</time>，匯出於 <time datetime=\"" << dates.exportedMachine << "\">"
       << dates.exported << "</time></p>\n";
  page << "<div id=\"search\" role=\"search\" hidden>\n"
       << "<label for=\"words\">搜尋課程名稱、課號、授課教師或系所</label>\n"
       << "<input id=\"words\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\">\n"
       << "<p id=\"status\" aria-live=\"polite\" hidden>符合的課程 <span id=\"count\"></span> "
       << "門、教師 <span id=\"teachers\"></span> 位</p>\n</div>\n</header>\n";
}

void writeContents(const School& school, PageWriter& page) {
  page << "<nav aria-labelledby=\"contents\">\n<h2 id=\"contents\">目錄</h2>\n<ol>\n";
  for (size_t c = 0; c < school.colleges.size(); ++c) {
    const College& college = *school.colleges[c];
    page << "<li><a href=\"#c" << c + 1 << "\">";
    page.name(college.name.view()) << "</a>";
    const bool units = !college.departments.empty() || !college.institutes.empty();
    if (units) page << "\n<ol>\n";
    forEachUnitOf(college, [&](const char* kind, const char* kindWord, size_t u, const auto& unit) {
      page << "<li><a href=\"#" << unitId(c, kindWord, u) << "\">" << kind << " ";
      page.name(unit.name.view()) << "</a></li>";  // nothing between: they read as one line
    });
    page << (units ? "\n</ol></li>\n" : "</li>\n");
  }
  page << "</ol>\n</nav>\n";
}

template <class Unit>
void writeTeachers(const Unit& unit, PageWriter& page) {
  page << "<h4>教師</h4>\n";
  if (unit.teachers.empty()) {
    page << "<p class=\"none\">沒有教師</p>\n";
    return;
  }
  page << "<ul class=\"teachers\">\n";
  for (const auto& teacher : unit.teachers) {
    page << "<li>";
    page.name(teacher->name.view()) << "</li>";  // nothing between, so none is shown
  }
  page << "\n</ul>\n";
}

// The unit's courses as a table with the labels of the menu's course details.
template <class Unit>
void writeCourses(const Unit& unit, PageWriter& page) {
  if (unit.courses.empty()) {
    page << "<p class=\"none\">沒有課程</p>\n";
    return;
  }
  page << "<div class=\"courses\">\n<table>\n<caption>";
  page.name(unit.name.view())
      << "的課程</caption>\n<thead><tr><th scope=\"col\">課程名稱</th><th scope=\"col\">課號"
         "</th><th scope=\"col\">課程年度</th><th scope=\"col\">課程學期</th>"
         "<th scope=\"col\">授課教師</th></tr></thead>\n<tbody>\n";
  Course::visitInOrder(unit.courses, [&](const Course& course) {
    page << "<tr><td>";
    page.name(course.name.view()) << "</td><td>";
    page.name(course.code.view()) << "</td><td>" << course.year << "</td><td>" << course.semester
                                  << "</td><td>";
    page.name(course.teacherName().view()) << "</td></tr>\n";
  });
  page << "</tbody>\n</table>\n</div>\n";
}

void writeCollege(const College& college, size_t c, PageWriter& page) {
  const std::string id = "c" + std::to_string(c + 1);
  page << "<section class=\"college\" id=\"" << id << "\" aria-labelledby=\"" << id
       << "-h\">\n<h2 id=\"" << id << "-h\">";
  page.name(college.name.view()) << "</h2>\n";
  if (college.departments.empty() && college.institutes.empty()) {
    page << "<p class=\"none\">沒有系所</p>\n";
  }
  forEachUnitOf(college, [&](const char* kind, const char* kindWord, size_t u, const auto& unit) {
    const std::string unitSection = unitId(c, kindWord, u);
    page << "<section class=\"unit\" id=\"" << unitSection << "\" aria-labelledby=\"" << unitSection
         << "-h\">\n<div class=\"head\">\n<h3 id=\"" << unitSection << "-h\"><span class=\"kind\">"
         << kind << "</span> <span class=\"name\">";
    page.name(unit.name.view()) << "</span></h3>\n";
    writeTeachers(unit, page);
    page << "</div>\n";
    writeCourses(unit, page);
    page << "</section>\n";
  });
  page << "</section>\n";
}

}  // namespace

bool exportPage(const School& school, const PageDates& dates, std::ostream& out,
                std::string& failure) {
  failure = firstNotBig5(school);
  if (!failure.empty()) return false;
  PageWriter page(out);
  writeHead(school, dates, page);
  writeContents(school, page);
  // Where the list would be, for a search that keeps nothing of it.
  page << "<main>\n<p id=\"nothing\" hidden>沒有符合的課程</p>\n";
  for (size_t c = 0; c < school.colleges.size(); ++c) writeCollege(*school.colleges[c], c, page);
  page << "</main>\n<script>" << page_assets::kScript << "</script>\n</body>\n</html>\n";
  return page.finish();
}
