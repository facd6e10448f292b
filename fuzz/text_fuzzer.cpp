// Any bytes as an edited text of the list. Either it is refused, with every report on a line
// of the text (or the line after its last, for a course cut short by the end); or it holds no
// record at all; or it reads into the bytes of a data file that loads, and the text of that
// list reads back into the very same bytes. Never a crash, a hang or an allocation driven by
// what the text claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "edit/text_form.h"
#include "list/school.h"

namespace {

// The lines of `text` as its reader counts them: each ends with LF, CR LF or a CR alone, and a
// last line without a line end is a line.
long linesOf(const std::string& text) {
  long lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string file;
  std::vector<TextForm::Report> reports;
  const TextForm::Outcome outcome = TextForm::read(text, file, reports);
  const long lines = linesOf(text);
  if (outcome == TextForm::Outcome::kRefused) {
    if (reports.empty()) std::abort();
    for (const TextForm::Report& report : reports) {
      if (report.line < 1 || report.line > lines) std::abort();
    }
    return 0;
  }
  if (!reports.empty() || (outcome == TextForm::Outcome::kEmpty) != file.empty()) std::abort();
  if (outcome == TextForm::Outcome::kEmpty) return 0;
  std::istringstream in(file);
  std::string failure;
  const std::unique_ptr<School> school = School::read(in, failure);
  if (school == nullptr) std::abort();
  std::ostringstream again;
  // A name that the platform took from UTF-8 into a code of its own choosing may not come back.
  if (!TextForm::write(*school, "\n", again)) return 0;
  std::string second;
  if (TextForm::read(again.str(), second, reports) != TextForm::Outcome::kRead) std::abort();
  if (second != file) std::abort();
  return 0;
}
