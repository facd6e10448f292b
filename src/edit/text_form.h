// TextForm is the list as a person edits it: UTF-8, one labelled field a line ("課號: PHYS1001"),
// indented by level, with no counts, and remarks (#) and blank lines that mean nothing. It turns
// a school into that text, and such a text, checked whole, into the bytes of a data file; the
// School makes the records from those bytes as it does from the file itself.
#ifndef COURSES_EDIT_TEXT_FORM_H_
#define COURSES_EDIT_TEXT_FORM_H_

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class School;

class TextForm {
 public:
  // A line of the text that could not be read, and what was expected there (Big5).
  struct Report {
    long line;
    std::string what;
    long mentioned = 0;  // a line of the text that `what` ends by naming, if any

    // What was expected, in words, for a text whose lines are `shift` further down: `what`
    // with its {m} as the line it mentions.
    std::string said(long shift = 0) const {
      const size_t at = what.find("{m}");
      if (mentioned == 0 || at == std::string::npos) return what;
      return std::string(what).replace(at, 3, std::to_string(mentioned + shift));
    }
  };

  enum class Outcome {
    kRead,     // the text holds a list
    kEmpty,    // it holds no record line at all
    kRefused,  // some lines could not be read; the reports say which
    kUnread,   // the stream went bad before the text's end: nothing was read
  };

  // Writes the text of `school` to `out`, after the program's remarks, each line ended by
  // `lineEnd`. False, with only part of the text written, when a name is not Big5 that comes
  // back from UTF-8 as the same bytes.
  static bool write(const School& school, const char* lineEnd, std::ostream& out);

  // The texts of `before` and of `after`, in UTF-8 with LF line ends, where they differ:
  // without the pieces that both share at their start and at their end (the remarks with the
  // school's line, a college's line, a unit's lines with its teachers and courses), but for at
  // least `context` of their lines on either side of the rest, with the number of lines left
  // out before in `skipped`. Both texts are empty when the lists' texts are the same. False,
  // as write() is, when a name of either list cannot be in the text form.
  static bool writeDifference(const School& before, const School& after, size_t context,
                              std::string& textBefore, std::string& textAfter, size_t& skipped);

  // Reads `text`, written by write() and edited since. On kRead, `dataFile` holds the list as
  // the data file holds it, in the form a save writes; on kRefused, `reports` has one entry for
  // each line at fault, in the order of the text.
  static Outcome read(std::string_view text, std::string& dataFile, std::vector<Report>& reports);
  // The same for the text that `in` holds, about `size` bytes, read a line at a time: it is
  // never held whole; kUnread when `in` went bad before its end.
  static Outcome read(std::istream& in, size_t size, std::string& dataFile,
                      std::vector<Report>& reports);

  // The reports that a person is shown of a refused text: the first of them by line; one more
  // line tells how many others there are.
  static constexpr size_t kReportsShown = 100;
  // The reports of `reports` to show, in their order, and how many are not shown.
  static std::vector<Report> shownReports(const std::vector<Report>& reports, size_t& others);
  // The line that tells of `others` reports not shown.
  static std::string othersLine(size_t others);

  // `edited`, a text that read() refused, with `reports` at its top as remarks for the person
  // who mends it, their line numbers those of the new text; `name` is the text's file name.
  // Remarks of an earlier refusal are dropped first, so that they never pile up.
  // `edited` without the remarks of a refusal at its top.
  static std::string_view withoutReports(std::string_view edited);

  static std::string withReports(std::string_view edited, const std::vector<Report>& reports,
                                 const std::string& name, const char* lineEnd);
};

#endif  // COURSES_EDIT_TEXT_FORM_H_
