// What an arena tells AddressSanitizer, in a build that has it: which of its bytes are in use.
// Space not yet handed out, and a record once destroyed, may then not be touched, as freed
// heap memory may not; a name read past its end is caught too. Elsewhere these do nothing.
#ifndef COURSES_BASE_MEMORY_CHECKS_H_
#define COURSES_BASE_MEMORY_CHECKS_H_

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define COURSES_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COURSES_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef COURSES_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>

inline void markUnused(const void* start, size_t size) { ASAN_POISON_MEMORY_REGION(start, size); }
inline void markInUse(const void* start, size_t size) { ASAN_UNPOISON_MEMORY_REGION(start, size); }
#else
inline void markUnused(const void*, size_t) {}
inline void markInUse(const void*, size_t) {}
#endif

#endif  // COURSES_BASE_MEMORY_CHECKS_H_
