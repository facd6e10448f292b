#include "options/list_report.h"

#include "base/messages.h"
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
  forEachUnit(
      school, [&](size_t, const College&, const char*, const char*, size_t, const auto& unit) {
        for (const auto& course : unit.courses) {
          if (course->teacher() != nullptr) continue;
          ++count;
          unlisted += messages::tr("  {1}: {2} ({3}), taught by {4}\n",
                                   {std::string(unit.name), std::string(course->name),
                                    std::string(course->code), std::string(course->teacherName())});
        }
      });
  if (count == 0) {
    messages::say(out, "every course names a listed teacher\n");
  } else {
    messages::sayn(out, "{n} course names a teacher who is not listed\n",
                   "{n} courses name a teacher who is not listed\n", static_cast<long long>(count));
    out << unlisted;
  }
  return count;
}
