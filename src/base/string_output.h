// StringOutput is a string stream whose text is handed out only when it is whole. A string
// stream that cannot grow its buffer drops every later byte and goes bad, and only a lack of
// memory makes it so: text() then throws std::bad_alloc, as any allocation that fails does,
// instead of handing out what happened to fit.
#ifndef COURSES_BASE_STRING_OUTPUT_H_
#define COURSES_BASE_STRING_OUTPUT_H_

#include <new>
#include <sstream>
#include <string>

class StringOutput : public std::ostringstream {
 public:
  // Everything written, whole.
  std::string text() const {
    if (bad()) throw std::bad_alloc();
    return str();
  }
};

#endif  // COURSES_BASE_STRING_OUTPUT_H_
