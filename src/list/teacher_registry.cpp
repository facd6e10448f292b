/*
 * Indexes teachers by name through a linearly probed hash table whose slots hold positions in
 * teachers_. Appending fills a slot only for a name not yet present, so lookups answer with the
 * earliest namesake. Courses being linked go through findFirstCounting(), whose tallies
 * reserveCounted() later turns into one reservation per teacher.
 */
#include "list/teacher_registry.h"

#include "base/keyed_hash.h"
#include "list/teacher.h"

void TeacherRegistry::append(Teacher* teacher) {
  teachers_.push_back(teacher);
  // Growing before the probe keeps slots free, without which slotOf() would never end on an absent
  // name: 32 names fit in 64 slots, the 33rd doubles them.
  if (2 * (names_ + 1) > firstByName_.size()) grow();
  const uint32_t hash = hashOf(teacher->name);
  Slot& slot = firstByName_[slotOf(teacher->name, hash)];
  if (slot.position != kFree) return;  // a namesake came first
  slot = {hash, static_cast<uint32_t>(teachers_.size() - 1), copies_.keep(teacher->name)};
  ++names_;
}

Teacher* TeacherRegistry::findFirst(std::string_view name) const {
  const uint32_t position = positionOfFirst(name);
  return position != kFree ? teachers_[position] : nullptr;
}

Teacher* TeacherRegistry::findFirstCounting(std::string_view name) {
  return findFirstCounting(name, hashOf(name));
}

Teacher* TeacherRegistry::findFirstCounting(std::string_view name, uint32_t hash) {
  if (firstByName_.empty()) return nullptr;
  const uint32_t position = firstByName_[slotOf(name, hash)].position;
  if (position == kFree) return nullptr;
  // Sized on first use, and again if teachers were appended since; new entries start at zero.
  if (counted_.size() != teachers_.size()) counted_.resize(teachers_.size());
  ++counted_[position];
  return teachers_[position];
}

uint32_t TeacherRegistry::positionOfFirst(std::string_view name) const {
  if (firstByName_.empty()) return kFree;
  return firstByName_[slotOf(name, hashOf(name))].position;
}

void TeacherRegistry::prefetch(uint32_t hash) const {
  if (!firstByName_.empty()) __builtin_prefetch(&firstByName_[hash & (firstByName_.size() - 1)]);
}

void TeacherRegistry::reserveCounted() {
  for (size_t i = 0; i < counted_.size(); ++i) {
    if (counted_[i] == 0) continue;
    std::vector<Course*>& courses = teachers_[i]->courses;
    courses.reserve(courses.size() + counted_[i]);
  }
  std::vector<uint32_t>().swap(counted_);
}

// Keyed, with a key of this run's own: names crafted to fall into a few slots of the table,
// which would make every lookup a long walk, cannot be made without it.
uint32_t TeacherRegistry::hashOf(std::string_view name) {
  const uint64_t hash = KeyedHash::of(name.data(), name.size());
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

size_t TeacherRegistry::slotOf(std::string_view name, uint32_t hash) const {
  // The mask works as a modulus because the size is a power of two, 64 doubled; the table must not
  // be empty.
  const size_t mask = firstByName_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = firstByName_[i];
    if (slot.position == kFree) return i;
    if (slot.hash == hash && slot.name == name) return i;
  }
}

void TeacherRegistry::grow() {
  std::vector<Slot> old = std::move(firstByName_);
  firstByName_.assign(old.empty() ? 64 : 2 * old.size(), Slot());
  for (const Slot& slot : old) {
    // The stored hash spares rehashing, and since the names here are distinct, each lands in a
    // free slot.
    if (slot.position != kFree) firstByName_[slotOf(slot.name, slot.hash)] = slot;
  }
}
