// Arena is the memory in which a school's records and their names live. It hands out space
// in order from large blocks and gives it all back at once when it is destroyed, so a million
// small records cost what they hold, without a heap block each. The school owns it; it must
// outlive every record made in it.
//
// A record made here is owned through an Owned<Record>, as any record is: letting it go runs
// its destructor, while its memory stays in the arena until the arena goes.
#ifndef COURSES_ARENA_H_
#define COURSES_ARENA_H_

#include <memory_resource>
#include <new>
#include <string_view>
#include <utility>

#include "name.h"
#include "owned_list.h"

class Arena {
 public:
  Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // A new `Record`, built from `args`.
  template <class Record, class... Args>
  Owned<Record> make(Args&&... args) {
    void* place = records_.allocate(sizeof(Record), alignof(Record));
    return Owned<Record>(new (place) Record(std::forward<Args>(args)...));
  }

  // A name of a copy of `bytes`, kept for as long as the arena lives.
  Name keep(std::string_view bytes);

 private:
  // Names apart from records, so that the records' alignment wastes no space between names.
  std::pmr::monotonic_buffer_resource records_;
  std::pmr::monotonic_buffer_resource names_;
};

#endif  // COURSES_ARENA_H_
