#include "history/list_changes.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/keyed_hash.h"
#include "base/messages.h"
#include "list/college.h"
#include "list/course.h"
#include "list/department.h"
#include "list/institute.h"
#include "list/school.h"
#include "list/teacher.h"

namespace {

// "1 college", "2 courses", in the chosen language.
std::string counted(uint64_t count, RecordKind kind) {
  const auto n = static_cast<long long>(count);
  switch (kind) {
    case RecordKind::kCollege:
      return messages::trn("{n} college", "{n} colleges", n);
    case RecordKind::kUnit:
      return messages::trn("{n} unit", "{n} units", n);
    case RecordKind::kTeacher:
      return messages::trn("{n} teacher", "{n} teachers", n);
    case RecordKind::kCourse:
      break;
  }
  return messages::trn("{n} course", "{n} courses", n);
}

// A key of several names, which no two different lists of names share.
std::string keyOf(std::initializer_list<std::string_view> parts) {
  std::string key;
  for (const std::string_view part : parts) {
    key.append(std::to_string(part.size())).append(1, ':').append(part);
  }
  return key;
}

// One unit of a list, as the comparison sees it.
struct UnitView {
  std::vector<std::string_view> teachers;
  std::vector<const Course*> courses;
};

// Every unit of `school` by its key (college, kind and name); a unit whose key is there twice
// is the same unit, its records together.
std::unordered_map<std::string, UnitView, KeyedNameHash> unitsOf(const School& school) {
  std::unordered_map<std::string, UnitView, KeyedNameHash> units;
  const auto take = [&](const College& college, const char* kind, const auto& unit) {
    UnitView& view = units[keyOf({college.name.view(), kind, unit.name.view()})];
    for (const auto& teacher : unit.teachers) view.teachers.push_back(teacher->name.view());
    for (const auto& course : unit.courses) view.courses.push_back(course.get());
  };
  for (const auto& college : school.colleges) {
    for (const auto& unit : college->departments) take(*college, "D", *unit);
    for (const auto& unit : college->institutes) take(*college, "I", *unit);
  }
  return units;
}

// Counts what is in `after` and not in `before` as added, the reverse as removed, where each
// list holds keys that may repeat.
template <class Key>
void compareKeys(const std::vector<Key>& before, const std::vector<Key>& after,
                 ListChanges::Count& count) {
  std::unordered_map<Key, int64_t, KeyedNameHash> balance;
  for (const Key& key : before) --balance[key];
  for (const Key& key : after) ++balance[key];
  for (const auto& entry : balance) {
    if (entry.second > 0) count.added += static_cast<uint64_t>(entry.second);
    if (entry.second < 0) count.removed += static_cast<uint64_t>(-entry.second);
  }
}

// The teachers of one unit whose place holds a name new to it, where the old name is gone from
// it: renamed.
uint64_t renamedTeachers(const std::vector<std::string_view>& before,
                         const std::vector<std::string_view>& after) {
  const std::unordered_set<std::string_view, KeyedNameHash> was(before.begin(), before.end());
  const std::unordered_set<std::string_view, KeyedNameHash> is(after.begin(), after.end());
  uint64_t renamed = 0;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i] && is.count(before[i]) == 0 && was.count(after[i]) == 0) ++renamed;
  }
  return renamed;
}

// What matches a course of one list with one of the other: its code, year and semester, the
// code's bytes borrowed from the course.
struct CourseKey {
  std::string_view code;
  int32_t year;
  int32_t semester;
  explicit CourseKey(const Course& course)
      : code(course.code.view()), year(course.year), semester(course.semester) {}
  bool operator==(const CourseKey& other) const {
    return code == other.code && year == other.year && semester == other.semester;
  }
};

// The run's keyed hash of the code, with the year and the semester mixed in: a list cannot be
// made to collide on purpose.
struct CourseKeyHash {
  size_t operator()(const CourseKey& key) const {
    const uint64_t numbers =
        (uint64_t{static_cast<uint32_t>(key.year)} << 32) | static_cast<uint32_t>(key.semester);
    return static_cast<size_t>(KeyedHash::of(key.code.data(), key.code.size()) ^
                               (numbers * 0x9e3779b97f4a7c15u));
  }
};

// The courses of one unit in both lists: matched by code, year and semester, in their order.
void compareCourses(const std::vector<const Course*>& before,
                    const std::vector<const Course*>& after, ListChanges::Count& count) {
  // Most units of two versions are alike, course by course: nothing to match then.
  if (Course::sameInOrder(before, after)) return;
  std::unordered_map<CourseKey, std::vector<const Course*>, CourseKeyHash> waiting;
  waiting.reserve(before.size());
  for (auto it = before.rbegin(); it != before.rend(); ++it) {
    waiting[CourseKey(**it)].push_back(*it);
  }
  for (const Course* course : after) {
    auto found = waiting.find(CourseKey(*course));
    if (found == waiting.end() || found->second.empty()) {
      ++count.added;
      continue;
    }
    const Course* old = found->second.back();
    found->second.pop_back();
    if (old->name.view() != course->name.view() ||
        old->teacherName().view() != course->teacherName().view()) {
      ++count.changed;
    }
  }
  for (const auto& entry : waiting) count.removed += entry.second.size();
}

}  // namespace

ListSize ListSize::of(const School& school) {
  ListSize size;
  size.count[static_cast<size_t>(RecordKind::kCollege)] = school.colleges.size();
  size.count[static_cast<size_t>(RecordKind::kTeacher)] = school.teacherRegistry.teachers().size();
  for (const auto& college : school.colleges) {
    size.count[static_cast<size_t>(RecordKind::kUnit)] +=
        college->departments.size() + college->institutes.size();
    for (const auto& unit : college->departments) {
      size.count[static_cast<size_t>(RecordKind::kCourse)] += unit->courses.size();
    }
    for (const auto& unit : college->institutes) {
      size.count[static_cast<size_t>(RecordKind::kCourse)] += unit->courses.size();
    }
  }
  return size;
}

std::string ListSize::words() const {
  std::string told;
  for (size_t k = 0; k < kRecordKinds; ++k) {
    if (k > 0) told += ", ";
    told += counted(count[k], static_cast<RecordKind>(k));
  }
  return told;
}

ListChanges ListChanges::between(const School& before, const School& after) {
  ListChanges changes;
  std::vector<std::string_view> collegesBefore, collegesAfter;
  for (const auto& college : before.colleges) collegesBefore.push_back(college->name.view());
  for (const auto& college : after.colleges) collegesAfter.push_back(college->name.view());
  compareKeys(collegesBefore, collegesAfter,
              changes.count[static_cast<size_t>(RecordKind::kCollege)]);

  auto unitsBefore = unitsOf(before);
  auto unitsAfter = unitsOf(after);
  Count& units = changes.count[static_cast<size_t>(RecordKind::kUnit)];
  Count& teachers = changes.count[static_cast<size_t>(RecordKind::kTeacher)];
  Count& courses = changes.count[static_cast<size_t>(RecordKind::kCourse)];
  static const UnitView kNoUnit;
  for (const auto& entry : unitsAfter) {
    const auto found = unitsBefore.find(entry.first);
    const UnitView& old = found != unitsBefore.end() ? found->second : kNoUnit;
    if (found == unitsBefore.end()) ++units.added;
    ListChanges::Count unitTeachers;
    if (old.teachers != entry.second.teachers) {
      compareKeys(old.teachers, entry.second.teachers, unitTeachers);
    }
    const uint64_t renamed = old.teachers == entry.second.teachers
                                 ? 0
                                 : renamedTeachers(old.teachers, entry.second.teachers);
    teachers.added += unitTeachers.added - renamed;
    teachers.removed += unitTeachers.removed - renamed;
    teachers.renamed += renamed;
    compareCourses(old.courses, entry.second.courses, courses);
  }
  for (const auto& entry : unitsBefore) {
    if (unitsAfter.count(entry.first) != 0) continue;
    ++units.removed;
    teachers.removed += entry.second.teachers.size();
    courses.removed += entry.second.courses.size();
  }
  return changes;
}

bool ListChanges::none() const {
  for (const Count& c : count) {
    if (c.added != 0 || c.removed != 0 || c.changed != 0 || c.renamed != 0) return false;
  }
  return true;
}

std::string ListChanges::words() const {
  if (none()) return messages::tr("no record changed");
  std::vector<std::string> parts;
  for (size_t k = 0; k < kRecordKinds; ++k) {
    if (count[k].added != 0) parts.push_back('+' + counted(count[k].added, RecordKind(k)));
    if (count[k].removed != 0) parts.push_back('-' + counted(count[k].removed, RecordKind(k)));
  }
  for (size_t k = 0; k < kRecordKinds; ++k) {
    if (count[k].renamed != 0) {
      parts.push_back(messages::tr("{1} renamed", {counted(count[k].renamed, RecordKind(k))}));
    }
  }
  for (size_t k = 0; k < kRecordKinds; ++k) {
    if (count[k].changed != 0)
      parts.push_back(messages::tr("{1} changed", {counted(count[k].changed, RecordKind(k))}));
  }
  std::string told;
  for (const std::string& part : parts) told += (told.empty() ? "" : ", ") + part;
  return told;
}
