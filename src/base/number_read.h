// The one number syntax of the program, shared by the data file and the console: what a
// formatted integer read takes. White space (line ends included) is skipped, then an optional
// sign must be followed directly by decimal digits; leading zeros are allowed. "- 2", "+",
// ".5" and "x2" hold no number, "2abc" and "2.9" hold 2.
#ifndef COURSES_BASE_NUMBER_READ_H_
#define COURSES_BASE_NUMBER_READ_H_

#include <cstdint>
#include <limits>

// A Source offers `int peek()` (the next byte as 0-255, or -1 at the end) and `void bump()`
// (consume it). Returns true and sets `value` when a number that fits a signed 32-bit integer
// stands next. On false, the source stops at the first byte that does not fit the syntax, or
// after the digits of a number that is too large; `value` is untouched.
template <class Source>
bool readInt32(Source& source, int32_t& value) {
  int c = source.peek();
  while (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
    source.bump();
    c = source.peek();
  }
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    source.bump();
    c = source.peek();
  }
  if (c < '0' || c > '9') return false;
  // Accumulate the magnitude; one past INT32_MAX is allowed for a negative number.
  const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + (negative ? 1 : 0);
  int64_t magnitude = 0;
  bool fits = true;
  while (c >= '0' && c <= '9') {
    if (fits) {
      magnitude = magnitude * 10 + (c - '0');
      fits = magnitude <= limit;
    }
    source.bump();
    c = source.peek();
  }
  if (!fits) return false;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

#endif  // COURSES_BASE_NUMBER_READ_H_
