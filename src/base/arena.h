// Arena is the memory in which a school's records and their names live. It hands out space
// in order from large blocks and gives it all back at once when it is destroyed, so a million
// small records cost what they hold, without a heap block each. The school owns it; it must
// outlive every record made in it.
//
// A record made here is owned through an Owned<Record>, as any record is: letting it go runs
// its destructor, while its memory stays in the arena until the arena goes.
#ifndef COURSES_BASE_ARENA_H_
#define COURSES_BASE_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "base/memory_checks.h"
#include "base/name.h"
#include "base/owned_list.h"

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // A new `Record`, built from `args`.
  template <class Record, class... Args>
  Owned<Record> make(Args&&... args) {
    void* place = records_.take(sizeof(Record), alignof(Record), blocks_);
    return Owned<Record>(new (place) Record(std::forward<Args>(args)...));
  }

  // A name of a copy of `bytes`, kept for as long as the arena lives.
  Name keep(std::string_view bytes);

 private:
  struct Block {
    char* start;
    size_t size;
  };

  // Space handed out in order from the last block of a run, a new block when it is full.
  class Run {
   public:
    void* take(size_t bytes, size_t alignment, std::vector<Block>& blocks) {
      const uintptr_t at = (reinterpret_cast<uintptr_t>(next_) + alignment - 1) & ~(alignment - 1);
      if (next_ == nullptr || at + bytes > reinterpret_cast<uintptr_t>(end_)) {
        return takeFromNewBlock(bytes, alignment, blocks);
      }
      next_ = reinterpret_cast<char*>(at + bytes);
      markInUse(reinterpret_cast<void*>(at), bytes);
      return reinterpret_cast<void*>(at);
    }

   private:
    void* takeFromNewBlock(size_t bytes, size_t alignment, std::vector<Block>& blocks);

    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t nextSize_ = 0;
  };

  std::vector<Block> blocks_;  // every block of both runs, to be given back
  Run records_;
  // Names apart from records, so that the records' alignment wastes no space between names.
  Run names_;
};

#endif  // COURSES_BASE_ARENA_H_
