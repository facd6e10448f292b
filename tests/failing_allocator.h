// The test program's own global operator new and delete, which count every allocation and can
// be made to fail from the Nth on, as SQLite tests its own: with the program's zlib streams
// taking their memory from operator new too, every allocation of a save can be failed in turn.
#ifndef COURSES_TESTS_FAILING_ALLOCATOR_H_
#define COURSES_TESTS_FAILING_ALLOCATOR_H_

namespace failing_allocator {

// From now on, allocation number `n` (0 for the next) fails, throwing std::bad_alloc (or
// answering null where it may not throw); with `persistent`, so does every one after it.
void failFrom(long n, bool persistent);
// Every allocation succeeds again. True when one failed since failFrom().
bool disarm();

}  // namespace failing_allocator

#endif  // COURSES_TESTS_FAILING_ALLOCATOR_H_
