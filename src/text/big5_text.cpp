#include "text/big5_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace {

// ASCII is the same in both encodings.
bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// The UTF-8 of each byte above ASCII that stands alone, and of each two-byte character, as the
// platform's conversion gives it; an empty entry where that conversion refuses. Code page 950
// keeps no state between characters, so a text converts character by character to what the
// platform would make of it whole. The other way, the Big5 of each character of the Basic
// Multilingual Plane whose UTF-8 the platform turns back into it.
class Big5Text::Table {
 public:
  Table(Big5Text& toUtf8, Big5Text& fromUtf8) : back_(0x10000) {
    std::string out, again;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      const char single[] = {static_cast<char>(lead)};
      out.clear();
      if (toUtf8.convert(std::string_view(single, 1), out, false)) {
        set(single_[lead - 0x80], out, lead, fromUtf8);
      }
      for (unsigned trail = 0; trail <= 0xFF && !isSingle(lead); ++trail) {
        const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
        out.clear();
        if (toUtf8.convert(std::string_view(pair, 2), out, false)) {
          set(pairs_[(lead - 0x80) * 256 + trail], out, lead << 8 | trail, fromUtf8);
        }
      }
    }
  }

  // Appends the UTF-8 of all of `text`, or, with `out` null, only looks; false (`out` then
  // partly appended) when a byte does not belong or a character is cut off at the end, or,
  // `exactly`, when a character's UTF-8 does not turn back into it.
  bool append(std::string_view text, std::string* out, bool exactly) const {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    size_t written = 0;
    if (out != nullptr) {
      written = out->size();
      out->resize(written + text.size() * kMostGrowth);
    }
    while (at < end) {
      const unsigned byte = *at;
      const Entry* entry;
      if (byte < 0x80) {
        entry = nullptr;
      } else if (single_[byte - 0x80].size != 0) {
        entry = &single_[byte - 0x80];
      } else if (end - at >= 2 && pairs_[(byte - 0x80) * 256 + at[1]].size != 0) {
        entry = &pairs_[(byte - 0x80) * 256 + at[1]];
        ++at;
      } else {
        entry = nullptr;
      }
      const bool refused = byte >= 0x80 && (entry == nullptr || (exactly && !entry->exact));
      if (refused) {
        if (out != nullptr) out->resize(written);
        return false;
      }
      ++at;
      if (out == nullptr) continue;
      if (entry == nullptr) {
        (*out)[written++] = static_cast<char>(byte);
      } else {
        std::memcpy(&(*out)[written], entry->bytes, entry->size);
        written += entry->size;
      }
    }
    if (out != nullptr) out->resize(written);
    return true;
  }

  // Appends the Big5 of UTF-8 `text`; false (`out` then partly appended) when a character is
  // not in the table, which leaves the text to the platform's conversion: it may be text that
  // is not UTF-8, a character that Big5 lacks, or one that the platform maps in its own way.
  bool appendBig5(std::string_view text, std::string& out) const {
    // Big5 is never longer than its UTF-8: room for all of it, cut to what was written.
    size_t written = out.size();
    out.resize(written + text.size());
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
      const unsigned byte = *at;
      if (byte < 0x80) {
        out[written++] = static_cast<char>(byte);
        ++at;
        continue;
      }
      unsigned point;
      if (byte >= 0xC2 && byte < 0xE0 && end - at >= 2 && (at[1] & 0xC0) == 0x80) {
        point = (byte & 0x1F) << 6 | (at[1] & 0x3F);
        at += 2;
      } else if (byte >= 0xE0 && byte < 0xF0 && end - at >= 3 && (at[1] & 0xC0) == 0x80 &&
                 (at[2] & 0xC0) == 0x80) {
        point = (byte & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F);
        at += 3;
        if (point < 0x800 || (point >= 0xD800 && point < 0xE000)) return false;
      } else {
        return false;
      }
      const unsigned code = back_[point];
      if (code == 0) return false;
      if (code > 0xFF) out[written++] = static_cast<char>(code >> 8);
      out[written++] = static_cast<char>(code & 0xFF);
    }
    out.resize(written);
    return true;
  }

 private:
  struct Entry {
    uint8_t size = 0;
    bool exact = false;  // its UTF-8 turns back into the same Big5
    char bytes[6] = {};
  };
  // The most bytes of UTF-8 that one byte of Big5 can become: a character of two bytes is one
  // of the Basic Multilingual Plane (three bytes), and a byte that stands alone one of at most
  // three bytes as well.
  static constexpr size_t kMostGrowth = 3;

  // Fills `entry` for the Big5 `code` (one byte, or lead and trail) of UTF-8 `utf8`.
  void set(Entry& entry, const std::string& utf8, unsigned code, Big5Text& fromUtf8) {
    if (utf8.empty() || utf8.size() > sizeof entry.bytes) return;
    entry.size = static_cast<uint8_t>(utf8.size());
    std::memcpy(entry.bytes, utf8.data(), utf8.size());
    std::string big5;
    const std::string own =
        code > 0xFF ? std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}
                    : std::string(1, static_cast<char>(code));
    entry.exact = fromUtf8.convert(utf8, big5, false) && big5 == own;
    const unsigned point = onlyPoint(utf8);
    if (entry.exact && point != 0) back_[point] = static_cast<uint16_t>(code);
  }
  // The code point of UTF-8 `utf8` when it is one character of two or three bytes; 0 otherwise.
  static unsigned onlyPoint(const std::string& utf8) {
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.size() == 2 && u[0] >= 0xC2 && u[0] < 0xE0) return (u[0] & 0x1F) << 6 | (u[1] & 0x3F);
    if (utf8.size() == 3 && u[0] >= 0xE0 && u[0] < 0xF0) {
      return (u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F);
    }
    return 0;
  }
  bool isSingle(unsigned byte) const { return single_[byte - 0x80].size != 0; }

  std::array<Entry, 128> single_{};
  std::array<Entry, 128 * 256> pairs_{};
  std::vector<uint16_t> back_;  // by code point: a Big5 byte, lead << 8 | trail, or 0 for none
};

const Big5Text::Table& Big5Text::table() {
  // Built once, on the first text that is not ASCII.
  static const Table table = [] {
    Big5Text toUtf8(Direction::kToUtf8), fromUtf8(Direction::kFromUtf8);
    return Table(toUtf8, fromUtf8);
  }();
  return table;
}

size_t Big5Text::wholeLength(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t length = c >= 0x81 && c <= 0xFE ? 2 : 1;
    if (i + length > text.size()) break;
    i += length;
  }
  return i;
}

bool Big5Text::isExact(std::string_view text) {
  return isAscii(text) || table().append(text, nullptr, true);
}

bool Big5Text::isWhole(std::string_view text) {
  return isAscii(text) || table().append(text, nullptr, false);
}

bool Big5Text::appendExactly(std::string_view text, std::string& out) {
  if (isAscii(text)) {
    out.append(text);
    return true;
  }
  return table().append(text, &out, true);
}

bool Big5Text::append(std::string_view text, std::string& out) {
  const size_t start = out.size();
  if (isAscii(text)) {
    out.append(text);
    return true;
  }
  if (direction_ == Direction::kToUtf8) {
    if (table().append(text, &out, false)) return true;
  } else {
    if (table().appendBig5(text, out)) return true;
    out.resize(start);
    if (convert(text, out, false)) return true;
  }
  out.resize(start);
  return false;
}

void Big5Text::appendReplacing(std::string_view text, std::string& out) {
  if (isAscii(text)) {
    out.append(text);
    return;
  }
  convert(text, out, true);
}

#ifdef _WIN32

namespace {

// `text` of code page `from` in UTF-16; false when a byte does not belong to it (unless
// `replace`, which gives U+FFFD for it).
bool toWide(UINT from, std::string_view text, std::wstring& wide, bool replace) {
  wide.clear();
  if (text.empty()) return true;
  const DWORD flags = replace ? 0 : MB_ERR_INVALID_CHARS;
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(from, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(from, flags, text.data(), size, &wide[0], length) == length;
}

void appendUtf8(const std::wstring& wide, std::string& out) {
  if (wide.empty()) return;
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(length));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &out[start], length, nullptr, nullptr);
}

}  // namespace

Big5Text::Big5Text(Direction direction) : direction_(direction) {}
Big5Text::~Big5Text() = default;

std::wstring Big5Text::big5ToWide(std::string_view big5) {
  std::wstring wide;
  toWide(950, big5, wide, true);
  return wide;
}

bool Big5Text::wideToBig5(const std::wstring& wide, std::string& big5) {
  big5.clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  BOOL defaulted = FALSE;
  const int length = WideCharToMultiByte(950, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                         nullptr, &defaulted);
  if (length <= 0 || defaulted) return false;
  big5.resize(static_cast<size_t>(length));
  WideCharToMultiByte(950, WC_NO_BEST_FIT_CHARS, wide.data(), size, &big5[0], length, nullptr,
                      &defaulted);
  return !defaulted;
}

bool Big5Text::convert(std::string_view text, std::string& out, bool replace) {
  std::wstring wide;
  if (direction_ == Direction::kToUtf8) {
    if (!toWide(950, text, wide, replace)) return false;
    appendUtf8(wide, out);
    return true;
  }
  std::string big5;
  if (!toWide(CP_UTF8, text, wide, false) || !wideToBig5(wide, big5)) return false;
  out += big5;
  return true;
}

#else

namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
}  // namespace

Big5Text::Big5Text(Direction direction) : direction_(direction) {
  const iconv_t converter = direction == Direction::kToUtf8 ? ::iconv_open("UTF-8", "CP950")
                                                            : ::iconv_open("CP950", "UTF-8");
  if (converter != reinterpret_cast<iconv_t>(-1)) converter_ = converter;
}

Big5Text::~Big5Text() {
  if (converter_ != nullptr) ::iconv_close(static_cast<iconv_t>(converter_));
}

bool Big5Text::convert(std::string_view text, std::string& out, bool replace) {
  if (converter_ == nullptr) return false;
  const iconv_t converter = static_cast<iconv_t>(converter_);
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh start for each text
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char chunk[4096];
    char* to = chunk;
    size_t toLeft = sizeof chunk;
    const size_t done = ::iconv(converter, &in, &inLeft, &to, &toLeft);
    out.append(chunk, static_cast<size_t>(to - chunk));
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // A byte that does not belong (EILSEQ), or a character cut off at the end (EINVAL).
    if (!replace) return false;
    out += kReplacement;
    ++in;
    --inLeft;
  }
  return true;
}

#endif
