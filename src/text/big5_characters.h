// How Big5 bytes make characters, for every walk that must not cut one: a lead byte (0x81 to
// 0xFE) and the byte that may follow it (0x40 to 0x7E, 0xA1 to 0xFE) are one character; any
// other byte is one on its own. A lead byte with no such byte after it stands alone.
#ifndef COURSES_TEXT_BIG5_CHARACTERS_H_
#define COURSES_TEXT_BIG5_CHARACTERS_H_

#include <cstddef>
#include <string_view>

namespace big5 {

inline bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool isTrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
}

// The length of the character that begins at `at` in `text`: 2 or 1.
inline size_t characterLength(std::string_view text, size_t at) {
  return isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() &&
                 isTrailByte(static_cast<unsigned char>(text[at + 1]))
             ? 2
             : 1;
}

}  // namespace big5

#endif  // COURSES_TEXT_BIG5_CHARACTERS_H_
