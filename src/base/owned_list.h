// The lists through which a record owns its children, and the one way they are destroyed.
// Records live in the school's Arena: letting one go runs its destructor and leaves its memory
// to the arena.
#ifndef COURSES_BASE_OWNED_LIST_H_
#define COURSES_BASE_OWNED_LIST_H_

#include <memory>
#include <vector>

#include "base/memory_checks.h"

// Ends a record made in an Arena.
struct DestroyRecord {
  template <class Record>
  void operator()(Record* record) const {
    record->~Record();
    markUnused(record, sizeof(Record));
  }
};

template <class Record>
using Owned = std::unique_ptr<Record, DestroyRecord>;

template <class Record>
using OwnedList = std::vector<Owned<Record>>;

// Destroys the records of `list` first to last, then empties it. The order is part of the
// design, so it is not left to the vector's destructor.
template <class Record>
void destroyInOrder(OwnedList<Record>& list) {
  for (Owned<Record>& record : list) record.reset();
  list.clear();
}

#endif  // COURSES_BASE_OWNED_LIST_H_
