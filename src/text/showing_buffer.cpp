/*
 * Turns printed Big5 into whole, escaped pieces. Bytes gather in space_; handOn moves them to
 * held_, takes the whole characters from its front, records them unescaped in lastLine_ and passes
 * their visible form to write_. A path skips the escaping here and goes straight to writePath_.
 */
#include "text/showing_buffer.h"

#include "files/native_path.h"
#include "text/big5_characters.h"
#include "text/big5_text.h"

namespace escapes {

bool isControl(unsigned char c) { return (c < 0x20 && c != '\n') || c == 0x7F || c == 0x80; }

std::string hexEscape(unsigned char byte) {
  const char* const digits = "0123456789ABCDEF";
  return std::string{'<', digits[byte >> 4], digits[byte & 15], '>'};
}

bool isC1(unsigned char c) { return c >= 0x80 && c <= 0x9F; }

size_t shownLength(const std::string& text, size_t at) {
  return isC1(static_cast<unsigned char>(text[at])) ? 1 : big5::characterLength(text, at);
}

std::string visible(const std::string& big5) {
  std::string shown;
  for (size_t at = 0, length = 0; at < big5.size(); at += length) {
    length = shownLength(big5, at);
    const auto c = static_cast<unsigned char>(big5[at]);
    const bool beforeControl =
        at + 1 < big5.size() && isControl(static_cast<unsigned char>(big5[at + 1]));
    if (length == 1 && isC1(c)) {
      shown += hexEscape(c);
    } else if (length == 1 && c >= 0x81 && c <= 0xFE && beforeControl) {
      shown += '\xFF';  // a lead byte on its own, which must not take the escape's ^ for its pair
    } else if (length == 2 || !isControl(c)) {
      shown.append(big5, at, length);
    } else if (c == 0x7F) {
      shown += "^?";
    } else {
      shown += '^';
      // ESC, 0x1B, becomes 0x5B, the [ of ^[.
      shown += static_cast<char>(c + 0x40);
    }
  }
  return shown;
}

}  // namespace escapes

void ShowingBuffer::showPath(const std::filesystem::path& path) {
  // Even half a character goes out now, or the path would overtake it.
  handOn(true);
  writePath_(path);
  lastLine_ += shownPath(path);
}

void ShowingBuffer::handOn(bool all) {
  held_.append(pbase(), pptr());
  // Emptied before the early return below, because overflow stores its byte at pptr right after
  // this call.
  setp(space_.data(), space_.data() + space_.size());
  const size_t whole = all ? held_.size() : Big5Text::wholeLength(held_);
  if (whole == 0) return;
  const std::string piece = held_.substr(0, whole);
  const size_t lineEnd = piece.rfind('\n');
  // A piece "a\nb" leaves "b"; one without a line end extends the prompt so far.
  lastLine_ = lineEnd == std::string::npos ? lastLine_ + piece : piece.substr(lineEnd + 1);
  write_(escapes::visible(piece));
  held_.erase(0, whole);
}
