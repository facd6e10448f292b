/*
 * Words what the options tell of a loaded list. The unlisted-teacher report walks every unit's
 * courses once, numbering them as it goes, and that running number picks each course's entry in
 * the caller's line table. The count and the detail lines gather together, because the count is
 * printed first.
 */
#include "options/list_report.h"

#include <ctime>

#include "base/messages.h"
#include "history/list_changes.h"
#include "list/course.h"
#include "list/unit_walk.h"

std::string localTime(int64_t seconds, const char* format) {
  const auto time = static_cast<std::time_t>(seconds);
  const std::tm* local = std::localtime(&time);
  char text[32];
  // strftime returns 0 when the result and its terminator do not fit in the 32 bytes, and the
  // buffer is then unspecified, so it must not be returned.
  if (local == nullptr || std::strftime(text, sizeof text, format, local) == 0) return "";
  return text;
}

std::string counted(size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

void printSize(const School& school, std::ostream& out) { out << ListSize::of(school).words(); }

size_t printUnlisted(const School& school, std::ostream& out, const std::vector<uint32_t>* lines) {
  std::string unlisted;  // one line for each course whose teacher is not listed
  size_t count = 0;
  size_t index = 0;  // of the course, in the order of the file
  forEachUnit(school, [&](size_t, const College&, const char*, const char*, size_t,
                          const auto& unit) {
    for (const auto& course : unit.courses) {
      // Counts listed teachers' courses too, before the skip below: if only the third course is
      // unlisted, its line is (*lines)[2], not (*lines)[0].
      const size_t at = index++;
      if (course->teacher() != nullptr) continue;
      ++count;
      const std::string name(course->name), code(course->code);
      const std::string teacher(course->teacherName()), unitName(unit.name);
      unlisted +=
          lines != nullptr && at < lines->size()
              ? messages::tr("  line {1}: {2}: {3} ({4}), taught by {5}\n",
                             {std::to_string((*lines)[at]), unitName, name, code, teacher})
              : messages::tr("  {1}: {2} ({3}), taught by {4}\n", {unitName, name, code, teacher});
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
