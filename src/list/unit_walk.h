// The walk over a school's units in the order of the file, which the options' reports and
// exports share: departments before institutes in each college.
#ifndef COURSES_LIST_UNIT_WALK_H_
#define COURSES_LIST_UNIT_WALK_H_

#include <cstddef>
#include <string>

#include "base/messages.h"
#include "list/college.h"
#include "list/department.h"
#include "list/institute.h"
#include "list/school.h"

// Calls `visit(kind, kindWord, unitIndex, unit)` for every unit of `college`, in the order of
// the file. `kind` is the unit's kind as the list names it (學系, 研究所), `kindWord` as the
// reports do ("department", "institute").
template <class Visit>
void forEachUnitOf(const College& college, Visit visit) {
  for (size_t d = 0; d < college.departments.size(); ++d) {
    visit("學系", "department", d, *college.departments[d]);
  }
  for (size_t i = 0; i < college.institutes.size(); ++i) {
    visit("研究所", "institute", i, *college.institutes[i]);
  }
}

// Calls `visit(collegeIndex, college, kind, kindWord, unitIndex, unit)` for every unit of
// `school`, in the order of the file.
template <class Visit>
void forEachUnit(const School& school, Visit visit) {
  for (size_t c = 0; c < school.colleges.size(); ++c) {
    const College& college = *school.colleges[c];
    forEachUnitOf(college, [&](const char* kind, const char* kindWord, size_t u, const auto& unit) {
      visit(c, college, kind, kindWord, u, unit);
    });
  }
}

// "department 2 of college 1": where a unit stands, for a report.
// "department 2 of college 1", in the chosen language.
inline std::string unitPlace(size_t college, const char* kindWord, size_t unit) {
  const char* pattern = std::string(kindWord) == "department"
                            ? messages::tr("department {1} of {2}")
                            : messages::tr("institute {1} of {2}");
  return messages::fill(pattern, {std::to_string(unit + 1),
                                  messages::tr("college {1}", {std::to_string(college + 1)})});
}

#endif  // COURSES_LIST_UNIT_WALK_H_
