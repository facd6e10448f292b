// How UTF-8 bytes make characters, for the walks over a path's bytes that must tell a
// character from a stray byte: a lead byte and the continuing bytes it calls for are one
// character; a byte that begins none, or a lead byte whose character is cut, makes none.
#ifndef COURSES_BASE_UTF8_CHARACTERS_H_
#define COURSES_BASE_UTF8_CHARACTERS_H_

#include <cstddef>
#include <string_view>

namespace utf8 {

// The length of the character that begins at `at` in `text`: 1 to 4, or 0 where none does.
inline size_t characterLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80   ? 1
                        : lead < 0xC2 ? 0
                        : lead < 0xE0 ? 2
                        : lead < 0xF0 ? 3
                        : lead < 0xF5 ? 4
                                      : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// True when the character of `length` bytes at `at` is U+0080-U+009F, a C1 control.
inline bool isC1Control(std::string_view text, size_t at, size_t length) {
  return length == 2 && static_cast<unsigned char>(text[at]) == 0xC2 &&
         static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace utf8

#endif  // COURSES_BASE_UTF8_CHARACTERS_H_
