// MemoryInput is an input stream over bytes in memory, which it borrows: a list read from a
// text, or from a kept version, as from its file.
#ifndef COURSES_BASE_MEMORY_INPUT_H_
#define COURSES_BASE_MEMORY_INPUT_H_

#include <istream>
#include <streambuf>
#include <string_view>

class MemoryInput : public std::istream {
 public:
  explicit MemoryInput(std::string_view bytes) : std::istream(&buffer_), buffer_(bytes) {}

 private:
  struct Buffer : std::streambuf {
    explicit Buffer(std::string_view bytes) {
      char* start = const_cast<char*>(bytes.data());
      setg(start, start, start + bytes.size());
    }
  };
  Buffer buffer_;
};

#endif  // COURSES_BASE_MEMORY_INPUT_H_
