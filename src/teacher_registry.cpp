#include "teacher_registry.h"

#include "teacher.h"

void TeacherRegistry::append(Teacher* teacher) {
  teachers_.push_back(teacher);
  firstByName_.try_emplace(teacher->name, teacher);
}

Teacher* TeacherRegistry::findFirst(std::string_view name) const {
  const auto found = firstByName_.find(name);
  return found == firstByName_.end() ? nullptr : found->second;
}
