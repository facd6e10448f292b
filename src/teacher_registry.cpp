/*
 * Append makes room in the hash index before probing it, so the linear probe that insertion,
 * lookup and rehashing share meets a free slot and ends.
 */
#include "teacher_registry.h"

#include <functional>

#include "teacher.h"

void TeacherRegistry::append(Teacher* teacher) {
  teachers_.push_back(teacher);
  // With 64 slots, 32 names fit; the next append doubles the table, since 2 * 33 > 64.
  if (2 * (names_ + 1) > firstByName_.size()) grow();
  const size_t hash = std::hash<std::string_view>()(teacher->name);
  Slot& slot = firstByName_[slotOf(teacher->name, hash)];
  if (slot.teacher != nullptr) return;  // a namesake came first
  slot = {hash, teacher};
  ++names_;
}

Teacher* TeacherRegistry::findFirst(std::string_view name) const {
  if (firstByName_.empty()) return nullptr;
  return firstByName_[slotOf(name, std::hash<std::string_view>()(name))].teacher;
}

size_t TeacherRegistry::slotOf(std::string_view name, size_t hash) const {
  // The size is a power of two, 64 or a doubling of it, so the mask acts as a modulo.
  const size_t mask = firstByName_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = firstByName_[i];
    if (slot.teacher == nullptr) return i;
    if (slot.hash == hash && slot.teacher->name == name) return i;
  }
}

void TeacherRegistry::grow() {
  std::vector<Slot> old = std::move(firstByName_);
  firstByName_.assign(old.empty() ? 64 : 2 * old.size(), Slot());
  for (const Slot& slot : old) {
    if (slot.teacher != nullptr) firstByName_[slotOf(slot.teacher->name, slot.hash)] = slot;
  }
}
