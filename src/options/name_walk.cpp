#include "options/name_walk.h"

void NameWalk::walkSchool() {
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

void NameWalk::walkUnit(const std::string& unit) {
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
  std::unordered_map<std::string, long, KeyedNameHash>
      offered;  // code, year and semester: the first line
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
                           std::to_string(semester) + " is in " + unit + " twice (first on line " +
                           std::to_string(first.first->second) + ")");
    }
  }
}

int32_t NameWalk::number() {
  const int32_t value = reader_.readNumber("");
  if (reader_.ok() && !reader_.afterNumber().empty()) {
    ++dropped_;
    droppedReport_ += "  line " + std::to_string(reader_.numberLine()) + ": read as " +
                      std::to_string(value) + "; the next save drops \"" + reader_.afterNumber() +
                      "\"\n";
  }
  return value;
}

void NameWalk::remark(long line, const std::string& what) {
  ++remarks_;
  remarksReport_ += "  line " + std::to_string(line) + ": " + what + "\n";
}

std::string_view NameWalk::look(const std::string& what) {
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
