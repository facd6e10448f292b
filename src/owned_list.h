// The lists through which a record owns its children, and the one way they are destroyed.
#ifndef COURSES_OWNED_LIST_H_
#define COURSES_OWNED_LIST_H_

#include <memory>
#include <vector>

template <class Record>
using OwnedList = std::vector<std::unique_ptr<Record>>;

// Deletes the records of `list` first to last, then empties it. The order is part of the
// design, so it is not left to the vector's destructor.
template <class Record>
void destroyInOrder(OwnedList<Record>& list) {
  for (std::unique_ptr<Record>& record : list) record.reset();
  list.clear();
}

#endif  // COURSES_OWNED_LIST_H_
