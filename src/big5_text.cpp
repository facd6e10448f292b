/*
 * Converts one text at a time, through one of two platform branches. Pure ASCII is copied straight
 * to the output without the converter; other text must convert as a whole. On Windows each call
 * goes by way of UTF-16, measuring before it writes, and keeps no state. Elsewhere the constructor
 * opens an iconv descriptor, append() reuses it and the destructor closes it.
 */
#include "big5_text.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#else
#include <iconv.h>
#endif

namespace {

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

#ifdef _WIN32

Big5ToUtf8::Big5ToUtf8() : converter_(nullptr) {}
Big5ToUtf8::~Big5ToUtf8() = default;

bool Big5ToUtf8::append(std::string_view big5, std::string& utf8) {
  if (isAscii(big5)) {
    utf8.append(big5);
    return true;
  }
  const int size = static_cast<int>(big5.size());
  // MB_ERR_INVALID_CHARS makes malformed bytes give 0 here, while utf8 is still untouched.
  const int wide = MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, big5.data(), size, nullptr, 0);
  if (wide <= 0) return false;
  std::vector<wchar_t> units(static_cast<size_t>(wide));
  MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, big5.data(), size, units.data(), wide);
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  const size_t start = utf8.size();
  utf8.resize(start + static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, &utf8[start], bytes, nullptr, nullptr);
  return true;
}

#else

Big5ToUtf8::Big5ToUtf8() : converter_(nullptr) {
  const iconv_t converter = ::iconv_open("UTF-8", "CP950");
  if (converter != reinterpret_cast<iconv_t>(-1)) converter_ = converter;
}

Big5ToUtf8::~Big5ToUtf8() {
  if (converter_ != nullptr) ::iconv_close(static_cast<iconv_t>(converter_));
}

bool Big5ToUtf8::append(std::string_view big5, std::string& utf8) {
  if (isAscii(big5)) {
    utf8.append(big5);
    return true;
  }
  // A failed iconv_open shows only here: ASCII texts still pass, and any other text is refused.
  if (converter_ == nullptr) return false;
  const iconv_t converter = static_cast<iconv_t>(converter_);
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh start for each text
  const size_t start = utf8.size();
  utf8.resize(start + big5.size() * 2);  // a Big5 character is at most 3 bytes of UTF-8
  char* in = const_cast<char*>(big5.data());
  size_t inLeft = big5.size();
  char* out = &utf8[start];
  size_t outLeft = utf8.size() - start;
  // Bytes cut off in the middle of a character fail as well (EINVAL).
  const bool whole =
      ::iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  // iconv lowers outLeft as it writes: one 2-byte character reserves 4 bytes, its 3 bytes of UTF-8
  // leave 1, and that one is cut off. A failure cuts back to start, dropping partial output.
  utf8.resize(whole ? utf8.size() - outLeft : start);
  return whole;
}

#endif
