// Big5ToUtf8 turns the program's Big5 text (code page 950) into UTF-8, for output that other
// programs read: the export. It refuses bytes that are not Big5 instead of guessing at them.
// The platform's part (the C library's iconv, or Windows' code page conversion) stays inside
// big5_text.cpp.
#ifndef COURSES_BIG5_TEXT_H_
#define COURSES_BIG5_TEXT_H_

#include <string>
#include <string_view>

class Big5ToUtf8 {
 public:
  Big5ToUtf8();
  Big5ToUtf8(const Big5ToUtf8&) = delete;
  Big5ToUtf8& operator=(const Big5ToUtf8&) = delete;
  ~Big5ToUtf8();

  // Appends `big5` in UTF-8 to `utf8`. False, with `utf8` as it was, when `big5` is not whole
  // Big5 text.
  bool append(std::string_view big5, std::string& utf8);

 private:
  void* converter_;  // the platform's conversion state, if it keeps one
};

#endif  // COURSES_BIG5_TEXT_H_
