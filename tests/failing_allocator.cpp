/*
 * Replaces the global operator new and delete so that a chosen allocation fails on demand.
 * failFrom sets a countdown, the replaced forms of new spend it through failsNow, and disarm stops
 * it and reports whether a failure was triggered. The state is plain globals without locks, so
 * allocations should come from one thread while it is armed.
 */
#include "failing_allocator.h"

#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

long left = -1;  // allocations that still succeed; -1: every one does
bool persistent = false;
bool failed = false;

// True when this allocation is to fail.
bool failsNow() {
  if (left < 0) return false;
  // With left at 2 and persistent false, two allocations succeed, the third fails and left becomes
  // -1, so later ones succeed. With persistent true, left stays 0 and each later one fails too.
  if (left > 0) {
    --left;
    return false;
  }
  failed = true;
  if (!persistent) left = -1;
  return true;
}

void* allocate(std::size_t size) {
  if (failsNow()) return nullptr;
  // malloc(0) may return null, which the callers would take for a failure.
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (failsNow()) return nullptr;
  const auto align = static_cast<std::size_t>(alignment);
#ifdef _WIN32
  return _aligned_malloc(size == 0 ? 1 : size, align);
#else
  // The size is rounded up to a multiple of the alignment: 20 bytes at 16 become (20 + 15) / 16 *
  // 16 = 32.
  return std::aligned_alloc(align, (size + align - 1) / align * align);
#endif
}

void releaseAligned(void* memory) {
#ifdef _WIN32
  _aligned_free(memory);
#else
  std::free(memory);
#endif
}

}  // namespace

namespace failing_allocator {

void failFrom(long n, bool failEveryLater) {
  left = n;
  persistent = failEveryLater;
  failed = false;
}

bool disarm() {
  left = -1;
  return failed;
}

}  // namespace failing_allocator

void* operator new(std::size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}
// Passing on to the single form counts an array allocation once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* memory = allocateAligned(size, alignment)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
// Aligned blocks have their own release because memory from _aligned_malloc must not go to free.
void operator delete(void* memory, std::align_val_t) noexcept { releaseAligned(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { releaseAligned(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  releaseAligned(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  releaseAligned(memory);
}
