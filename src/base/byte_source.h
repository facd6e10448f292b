// A ByteSource hands a run of bytes to a ByteSink a chunk at a time, from its first byte to its
// last, as often as it is asked: the list that a save replaces goes from its file through the
// check sum and the compressor so, never held whole in memory.
#ifndef COURSES_BASE_BYTE_SOURCE_H_
#define COURSES_BASE_BYTE_SOURCE_H_

#include <cstddef>
#include <functional>

// Takes the next `size` bytes at `data`; false to stop.
using ByteSink = std::function<bool(const char* data, size_t size)>;
// Hands every byte to `sink`: true when all were read and taken.
using ByteSource = std::function<bool(const ByteSink& sink)>;

#endif  // COURSES_BASE_BYTE_SOURCE_H_
