// StringOutput is an output stream into a string of its own, whose text is handed out only when
// it is whole. A string that cannot grow drops every later byte and makes the stream bad, and
// only a lack of memory makes it so: text() and take() then throw std::bad_alloc, as any
// allocation that fails does, instead of handing out what happened to fit. The bytes go through
// a buffer of its own and are appended a buffer at a time, so that a large text costs one pass.
#ifndef COURSES_BASE_STRING_OUTPUT_H_
#define COURSES_BASE_STRING_OUTPUT_H_

#include <new>
#include <ostream>
#include <string>

#include "base/chunk_buffer.h"

class StringOutput : public std::ostream {
 public:
  StringOutput() : std::ostream(&buffer_) {}
  StringOutput(const StringOutput&) = delete;
  StringOutput& operator=(const StringOutput&) = delete;

  // Makes room for `size` bytes at once, where a caller knows about how many are coming.
  void reserve(size_t size) { buffer_.text.reserve(size); }
  // Everything written, whole.
  std::string text() const {
    buffer_.drain();
    if (bad()) throw std::bad_alloc();
    return buffer_.text;
  }
  // The same, handed over: the stream holds nothing after.
  std::string take() {
    buffer_.drain();
    if (bad()) throw std::bad_alloc();
    return std::move(buffer_.text);
  }

 private:
  struct Buffer : ChunkBuffer {
    // Appends to the text; a lack of memory throws, which the stream takes as its bad state.
    void take(const char* data, size_t size) override { text.append(data, size); }
    std::string text;
  };
  mutable Buffer buffer_;
};

#endif  // COURSES_BASE_STRING_OUTPUT_H_
