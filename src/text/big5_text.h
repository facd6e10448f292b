// Big5Text turns text between the program's Big5 (code page 950) and UTF-8, for what other
// programs and terminals read and write: the export and a UTF-8 terminal. It never guesses:
// text that cannot be converted is refused, or, where the caller asks, each byte of it is
// shown as U+FFFD. The platform's part (the C library's iconv, or Windows' code page
// conversion) stays inside big5_text.cpp.
#ifndef COURSES_TEXT_BIG5_TEXT_H_
#define COURSES_TEXT_BIG5_TEXT_H_

#include <string>
#include <string_view>

class Big5Text {
 public:
  enum class Direction { kToUtf8, kFromUtf8 };

  explicit Big5Text(Direction direction);
  Big5Text(const Big5Text&) = delete;
  Big5Text& operator=(const Big5Text&) = delete;
  ~Big5Text();

  // Appends `text` converted to `out`. False, with `out` as it was, when `text` is not whole
  // text of its encoding (a byte that does not belong, a character cut off at the end) or,
  // to Big5, holds a character that Big5 lacks.
  bool append(std::string_view text, std::string& out);

  // Appends Big5 `text` (kToUtf8 only) in UTF-8, as append() does, but only where that UTF-8
  // turns back into the very same bytes: false, with `out` as it was, when `text` is not whole
  // Big5 or holds a character that Big5 also has under another code.
  bool appendExactly(std::string_view text, std::string& out);

  // True when appendExactly() would take Big5 `text` (kToUtf8 only).
  bool isExact(std::string_view text);

  // How many bytes from the start of Big5 `text` are whole characters: one fewer than its size
  // when its last byte opens a two-byte character whose second byte is not there.
  static size_t wholeLength(std::string_view text);

  // True when Big5 `text` (kToUtf8 only) is whole Big5 text, as append() would take it.
  bool isWhole(std::string_view text);

  // Appends Big5 `text` in UTF-8 (kToUtf8 only), with U+FFFD for each byte that is not Big5.
  void appendReplacing(std::string_view text, std::string& out);

#ifdef _WIN32
  // The console's side on Windows: UTF-16. Big5 bytes that are not Big5 become U+FFFD; a
  // character that Big5 lacks makes wideToBig5 false.
  static std::wstring big5ToWide(std::string_view big5);
  static bool wideToBig5(const std::wstring& wide, std::string& big5);
#endif

 private:
  // Every Big5 character's UTF-8, taken once from the platform's conversion, for append():
  // a call of the platform's conversion for each short text costs more than the text.
  class Table;

  // The table of both directions, built on first use.
  static const Table& table();
  // Converts all of `text` onto `out`; `replace`: U+FFFD for what cannot be converted.
  bool convert(std::string_view text, std::string& out, bool replace);

  Direction direction_;
  void* converter_ = nullptr;  // the platform's conversion state, if it keeps one
};

#endif  // COURSES_TEXT_BIG5_TEXT_H_
