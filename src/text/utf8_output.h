// The exports' way out: Big5 text written to a stream as UTF-8, through a buffer of its own,
// so that a list of a million courses reaches the stream in large writes. It owns the buffer.
#ifndef COURSES_TEXT_UTF8_OUTPUT_H_
#define COURSES_TEXT_UTF8_OUTPUT_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "text/big5_text.h"

class Utf8Output {
 public:
  // `start`: UTF-8 bytes that come first (a byte order mark).
  explicit Utf8Output(std::ostream& out, std::string_view start = "");
  Utf8Output(const Utf8Output&) = delete;
  Utf8Output& operator=(const Utf8Output&) = delete;

  // Appends `big5`, whole Big5 characters; a byte that is not Big5 (a label of a build whose
  // texts are UTF-8) is written as U+FFFD, never dropped.
  void append(std::string_view big5);

  // True when everything appended has reached the stream.
  bool finish();

  static constexpr size_t kBufferSize = 64 << 10;

 private:
  void drain();

  std::ostream& out_;
  Big5Text toUtf8_{Big5Text::Direction::kToUtf8};
  std::string buffer_;
};

#endif  // COURSES_TEXT_UTF8_OUTPUT_H_
