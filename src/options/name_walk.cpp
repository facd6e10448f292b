/*
 * Follows the layout of a data file through one reader: the school's name, then each college with
 * its departments and institutes, then each unit's teachers and courses. Names pass through look()
 * and numbers through number(), which file their findings in separate reports while the walk goes
 * on. The counts read from the file steer the loops, so the reads must keep exactly this order.
 * Loops also stop once the reader fails, so a large count cannot keep them running past the end of
 * the input.
 */
#include "options/name_walk.h"

#include "base/messages.h"

using messages::fill;
using messages::tr;

namespace {

// The words of the walk's findings, looked up once: a walk names every record it passes.
struct Words {
  const char* school = tr("the school's name");
  const char* college = tr("college {1}");
  const char* department = tr("department {1} of {2}");
  const char* institute = tr("institute {1} of {2}");
  const char* teacher = tr("teacher {1} of {2}");
  const char* course = tr("course {1} of {2}");
  const char* nameOf = tr("the name of {1}");
  const char* codeOf = tr("the code of {1}");
  const char* teacherNameOf = tr("the teacher's name of {1}");
};

// Built at the first call and kept for the rest of the run, so the wording that tr() gives then is
// the wording of later walks too.
const Words& words() {
  static const Words kWords;
  return kWords;
}

}  // namespace

void NameWalk::walkSchool() {
  const Words& said = words();
  look([&] { return std::string(said.school); });
  const int32_t colleges = number();
  for (int32_t c = 0; c < colleges && reader_.ok(); ++c) {
    const std::string college = fill(said.college, {std::to_string(c + 1)});
    look([&] { return fill(said.nameOf, {college}); });
    // Each college holds two lists of units, departments before institutes, each led by its own
    // count.
    for (const char* kind : {said.department, said.institute}) {
      const int32_t units = number();
      for (int32_t u = 0; u < units && reader_.ok(); ++u) {
        walkUnit(fill(kind, {std::to_string(u + 1), college}));
      }
    }
  }
}

void NameWalk::walkUnit(const std::string& unit) {
  const Words& said = words();
  look([&] { return fill(said.nameOf, {unit}); });
  const int32_t teachers = number();
  for (int32_t t = 0; t < teachers && reader_.ok(); ++t) {
    // Copied, because the view that look() returns lasts only until the next read.
    const std::string name(look([&] {
      return fill(said.nameOf, {fill(said.teacher, {std::to_string(t + 1), unit})});
    }));
    const auto first = teacherLines_.emplace(name, reader_.textLine());
    if (!first.second) {
      remark(
          tr("teacher {1} is listed again (first on line {2}): every course of that name "
             "goes to the first",
             {name, std::to_string(first.first->second)}));
    }
  }
  const int32_t courses = number();
  // Local to the unit: the same offering in two different units is no remark.
  std::unordered_map<std::string, long, KeyedNameHash>
      offered;  // code, year and semester: the first line
  for (int32_t k = 0; k < courses && reader_.ok(); ++k) {
    const auto course = [&] { return fill(said.course, {std::to_string(k + 1), unit}); };
    look([&] { return fill(said.nameOf, {course()}); });
    const std::string code(look([&] { return fill(said.codeOf, {course()}); }));
    // Taken now, since the reads below move the reader on and the remark must point to the code.
    const long codeLine = reader_.textLine();
    const int32_t year = number();
    const int32_t semester = number();
    look([&] { return fill(said.teacherNameOf, {course()}); });
    // Added for each course, remarked or not, so that an index here stays the course's place in
    // the file.
    courseTeacherLines_.push_back(static_cast<uint32_t>(reader_.textLine()));
    // The separators keep neighbouring fields apart: code "A1" with year 12 and code "A11" with
    // year 2 would otherwise begin alike.
    const std::string offering =
        code + '\n' + std::to_string(year) + '\n' + std::to_string(semester);
    const auto first = offered.emplace(offering, codeLine);
    if (!first.second && reader_.ok()) {
      remark(codeLine,
             tr("course {1} of year {2}, semester {3} is in {4} twice (first on line {5})",
                {code, std::to_string(year), std::to_string(semester), unit,
                 std::to_string(first.first->second)}));
    }
  }
}

void NameWalk::noteEncoding(std::string_view name) {
  bool ascii = true;
  for (size_t at = 0; at < name.size();) {
    const auto lead = static_cast<unsigned char>(name[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    ascii = false;
    // Length of the character by its first byte; 0 means that no UTF-8 character starts so. 0xC0
    // and 0xC1 would only start overlong forms, and 0xF5 upwards lies beyond Unicode. The bytes E4
    // B8 AD pass as one character of three, while A4 A4 fails at once.
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    bool whole = length > 0 && at + length <= name.size();
    for (size_t i = 1; whole && i < length; ++i) {
      whole = (static_cast<unsigned char>(name[at + i]) & 0xC0) == 0x80;
    }
    // One broken character settles the whole name, so a name is counted at most once.
    if (!whole) {
      ++otherNames_;
      return;
    }
    at += length;
  }
  // ASCII names count on neither side, as they read the same in both encodings.
  if (!ascii) ++utf8Names_;
}

int32_t NameWalk::number() {
  const int32_t value = reader_.readNumber("");
  if (reader_.ok() && !reader_.afterNumber().empty()) {
    ++dropped_;
    droppedReport_ += tr("  line {1}: read as {2}; the next save drops \"{3}\"\n",
                         {std::to_string(reader_.numberLine()), std::to_string(value),
                          std::string(reader_.afterNumber())});
  }
  return value;
}

void NameWalk::remark(long line, const std::string& what) {
  ++remarks_;
  remarksReport_ += tr("  line {1}: {2}\n", {std::to_string(line), what});
}

template <class Describe>
std::string_view NameWalk::look(const Describe& what) {
  const std::string_view name = reader_.readText("");
  noteEncoding(name);
  // Tested for emptiness first, as front() and back() need a character. Blanks are a remark only:
  // they do not add to count_, and the name still goes through the test below.
  if (!name.empty() && (isBlank(name.front()) || isBlank(name.back()))) {
    remark(tr("{1} has blanks at its ends: \"{2}\" (a lookup finds it only typed so)",
              {what(), std::string(name)}));
  }
  if (test_ == Test::kEditable) {
    scratch_.clear();
    if (utf8_.appendExactly(name, scratch_)) return name;
    ++count_;
    report_ += tr("  line {1}: {2}\n", {std::to_string(reader_.textLine()), what()});
    return name;
  }
  const bool whole = utf8_.isWhole(name);
  bool control = false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Going byte by byte is sound for Big5: a character's second byte lies in 0x40 to 0x7E or 0xA1
    // to 0xFE, so it is never taken for a control byte.
    control = control || byte < 0x20 || byte == 0x7F || byte == 0x80;
  }
  if (whole && !control) return name;
  // A name with both faults still counts once and gets one line, whose wording names both.
  ++count_;
  const char* finding = whole     ? tr("{1} holds a control byte")
                        : control ? tr("{1} is not whole Big5 characters and holds a control byte")
                                  : tr("{1} is not whole Big5 characters");
  report_ += tr("  line {1}: {2}\n", {std::to_string(reader_.textLine()), fill(finding, {what()})});
  return name;
}
