#include "options/list_report.h"

#include "history/list_changes.h"
#include "list/course.h"
#include "list/unit_walk.h"

std::string counted(size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

void printSize(const School& school, std::ostream& out) { out << ListSize::of(school).words(); }

size_t printUnlisted(const School& school, std::ostream& out) {
  std::string unlisted;  // one line for each course whose teacher is not listed
  size_t count = 0;
  forEachUnit(school,
              [&](size_t, const College&, const char*, const char*, size_t, const auto& unit) {
                for (const auto& course : unit.courses) {
                  if (course->teacher() != nullptr) continue;
                  ++count;
                  unlisted.append("  ").append(unit.name).append(": ").append(course->name);
                  unlisted.append(" (").append(course->code).append("), taught by ");
                  unlisted.append(course->teacherName()).append("\n");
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
