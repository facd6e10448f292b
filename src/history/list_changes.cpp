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

// The names of a list after a change that stand where the list before held another name, which
// is gone from it, while the new name is new to it: renamed in place. Each new name, with the
// name it had.
using Renames = std::unordered_map<std::string_view, std::string_view, KeyedNameHash>;
Renames renamesOf(const std::vector<std::string_view>& before,
                  const std::vector<std::string_view>& after) {
  Renames renames;
  if (before == after) return renames;
  const std::unordered_set<std::string_view, KeyedNameHash> was(before.begin(), before.end());
  const std::unordered_set<std::string_view, KeyedNameHash> is(after.begin(), after.end());
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i] && is.count(before[i]) == 0 && was.count(after[i]) == 0) {
      renames.emplace(after[i], before[i]);
    }
  }
  return renames;
}

// `name` as the list before knew it.
std::string_view formerName(const Renames& renames, std::string_view name) {
  const auto found = renames.find(name);
  return found == renames.end() ? name : found->second;
}

// The names of the units of one kind in each college of `school`, by the college's name as
// the list before knew it.
using UnitNames = std::unordered_map<std::string, std::vector<std::string_view>, KeyedNameHash>;
UnitNames unitNamesOf(const School& school, const Renames& colleges) {
  UnitNames names;
  for (const auto& college : school.colleges) {
    const std::string_view known = formerName(colleges, college->name.view());
    auto& departments = names[keyOf({known, "D"})];
    for (const auto& unit : college->departments) departments.push_back(unit->name.view());
    auto& institutes = names[keyOf({known, "I"})];
    for (const auto& unit : college->institutes) institutes.push_back(unit->name.view());
  }
  return names;
}

// The units renamed in place in each college and kind: by the key of the college and the kind.
using UnitRenames = std::unordered_map<std::string, Renames, KeyedNameHash>;
UnitRenames unitRenamesOf(const UnitNames& before, const UnitNames& after, uint64_t& count) {
  UnitRenames renames;
  for (const auto& entry : after) {
    const auto found = before.find(entry.first);
    if (found == before.end()) continue;
    Renames renamed = renamesOf(found->second, entry.second);
    count += renamed.size();
    if (!renamed.empty()) renames.emplace(entry.first, std::move(renamed));
  }
  return renames;
}

// Every unit of `school` by its key (college, kind and name, each as the list before knew it,
// through `colleges` and `units`); a unit whose key is there twice is the same unit, its
// records together.
std::unordered_map<std::string, UnitView, KeyedNameHash> unitsOf(const School& school,
                                                                 const Renames& colleges = {},
                                                                 const UnitRenames& units = {}) {
  std::unordered_map<std::string, UnitView, KeyedNameHash> found;
  const auto take = [&](std::string_view college, const char* kind, const auto& unit) {
    const auto renamed = units.find(keyOf({college, kind}));
    const std::string_view name =
        renamed == units.end() ? unit.name.view() : formerName(renamed->second, unit.name.view());
    UnitView& view = found[keyOf({college, kind, name})];
    for (const auto& teacher : unit.teachers) view.teachers.push_back(teacher->name.view());
    for (const auto& course : unit.courses) view.courses.push_back(course.get());
  };
  for (const auto& college : school.colleges) {
    const std::string_view known = formerName(colleges, college->name.view());
    for (const auto& unit : college->departments) take(known, "D", *unit);
    for (const auto& unit : college->institutes) take(known, "I", *unit);
  }
  return found;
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

// The courses of one unit in both lists: matched by code, year and semester, in their order;
// a course left over on both sides with the same code, or else the same name, is the same
// course changed in place (its year, semester or code).
void compareCourses(const std::vector<const Course*>& before,
                    const std::vector<const Course*>& after, ListChanges::Count& count) {
  // Most units of two versions are alike, course by course: nothing to match then.
  if (Course::sameInOrder(before, after)) return;
  // Each course of `before` by its place, the latest first out.
  std::unordered_map<CourseKey, std::vector<size_t>, CourseKeyHash> waiting;
  waiting.reserve(before.size());
  for (size_t i = before.size(); i-- > 0;) waiting[CourseKey(*before[i])].push_back(i);
  std::vector<char> left(before.size(), 1);
  std::vector<const Course*> unmatched;  // of `after`, in its order
  for (const Course* course : after) {
    auto found = waiting.find(CourseKey(*course));
    if (found == waiting.end() || found->second.empty()) {
      unmatched.push_back(course);
      continue;
    }
    const Course* old = before[found->second.back()];
    left[found->second.back()] = 0;
    found->second.pop_back();
    if (old->name.view() != course->name.view() ||
        old->teacherName().view() != course->teacherName().view()) {
      ++count.changed;
    }
  }
  std::unordered_map<std::string_view, std::vector<size_t>, KeyedNameHash> byCode, byName;
  for (size_t i = before.size(); i-- > 0;) {
    if (!left[i]) continue;
    byCode[before[i]->code.view()].push_back(i);
    byName[before[i]->name.view()].push_back(i);
  }
  const auto take = [&left](std::vector<size_t>& candidates) {
    while (!candidates.empty()) {
      const size_t old = candidates.back();
      candidates.pop_back();
      if (!left[old]) continue;
      left[old] = 0;
      return true;
    }
    return false;
  };
  for (const Course* course : unmatched) {
    if (take(byCode[course->code.view()]) || take(byName[course->name.view()])) {
      ++count.changed;
    } else {
      ++count.added;
    }
  }
  for (const char stays : left) count.removed += stays ? 1 : 0;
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
  // A college or unit renamed in place is the same one: its records are compared with those
  // it held.
  const Renames renamedColleges = renamesOf(collegesBefore, collegesAfter);
  Count& colleges = changes.count[static_cast<size_t>(RecordKind::kCollege)];
  colleges.renamed = renamedColleges.size();
  for (std::string_view& name : collegesAfter) name = formerName(renamedColleges, name);
  compareKeys(collegesBefore, collegesAfter, colleges);

  Count& units = changes.count[static_cast<size_t>(RecordKind::kUnit)];
  const UnitRenames renamedUnits =
      unitRenamesOf(unitNamesOf(before, {}), unitNamesOf(after, renamedColleges), units.renamed);
  auto unitsBefore = unitsOf(before);
  auto unitsAfter = unitsOf(after, renamedColleges, renamedUnits);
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
                                 : renamesOf(old.teachers, entry.second.teachers).size();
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
