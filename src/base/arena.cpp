#include "base/arena.h"

#include <algorithm>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

namespace {

// Under AddressSanitizer every block comes from the heap, where the sanitizer watches it.
#if defined(MADV_HUGEPAGE) && !defined(COURSES_ADDRESS_SANITIZER)
#define COURSES_LARGE_PAGES 1
#endif

#ifdef COURSES_LARGE_PAGES
// Blocks of this size or more come straight from the system in large pages: touching memory a
// small page at a time costs more than reading the file does.
constexpr size_t kLargePage = 2 << 20;
constexpr size_t kFirstBlock = kLargePage;
#else
constexpr size_t kFirstBlock = 64 << 10;
#endif
// Blocks grow from the first size to the last as the school does. Pages of a block that are
// not yet handed out are never touched, so a small school does not pay for its block.
constexpr size_t kLastBlock = 32 << 20;

// A block of at least `size` bytes, aligned for any record; `size` becomes its actual size.
char* newBlock(size_t& size) {
#ifdef COURSES_LARGE_PAGES
  if (size >= kLargePage) {
    size = (size + kLargePage - 1) / kLargePage * kLargePage;
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    (void)madvise(block, size, MADV_HUGEPAGE);  // advice: small pages work the same
    return static_cast<char*>(block);
  }
#endif
  return static_cast<char*>(::operator new(size));
}

void deleteBlock(char* block, size_t size) {
#ifdef COURSES_LARGE_PAGES
  if (size >= kLargePage) {
    munmap(block, size);
    return;
  }
#endif
  markInUse(block, size);
  ::operator delete(block);
}

}  // namespace

Arena::~Arena() {
  for (const Block& block : blocks_) deleteBlock(block.start, block.size);
}

void* Arena::Run::takeFromNewBlock(size_t bytes, size_t alignment, std::vector<Block>& blocks) {
  nextSize_ = nextSize_ == 0 ? kFirstBlock : std::min(2 * nextSize_, kLastBlock);
  size_t size = std::max(nextSize_, bytes + alignment);
  blocks.reserve(blocks.size() + 1);  // so that the block is never lost
  char* start = newBlock(size);
  markUnused(start, size);
  blocks.push_back({start, size});
  next_ = start;
  end_ = start + size;
  return take(bytes, alignment, blocks);
}

Name Arena::keep(std::string_view bytes) {
  if (bytes.empty()) return Name();
  const size_t size = Name::keptSize(bytes.size());
  return Name::keepAt(static_cast<char*>(names_.take(size, 1, blocks_)), bytes);
}
