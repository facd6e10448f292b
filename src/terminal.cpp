#include "terminal.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#endif

const char Terminal::kRefusal[] = "輸入的文字有 Big5 沒有的字, 這一行不算!!\n";

namespace {

constexpr size_t kShowingBuffer = 4096;

// Where a Big5 text ends in whole characters: a lead byte at the very end waits for its
// second byte.
size_t wholeCharacters(const std::string& big5) {
  size_t i = 0;
  while (i < big5.size()) {
    const auto c = static_cast<unsigned char>(big5[i]);
    const size_t length = c >= 0x81 && c <= 0xFE ? 2 : 1;
    if (i + length > big5.size()) break;
    i += length;
  }
  return i;
}

// Collects what is printed in Big5 and hands it on in whole characters, at every flush and
// whenever its space is full.
class ShowingBuffer : public std::streambuf {
 public:
  using Write = std::function<void(const std::string& big5)>;
  using Flush = std::function<bool()>;

  ShowingBuffer(Write write, Flush flush)
      : write_(std::move(write)), flush_(std::move(flush)), space_(kShowingBuffer) {
    setp(space_.data(), space_.data() + space_.size());
  }
  ~ShowingBuffer() override {
    handOn(true);
    flush_();
  }

 protected:
  int_type overflow(int_type c) override {
    handOn(false);
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    handOn(false);
    return flush_() ? 0 : -1;
  }

 private:
  // Hands on the whole characters collected; `all`: the rest as well.
  void handOn(bool all) {
    held_.append(pbase(), pptr());
    setp(space_.data(), space_.data() + space_.size());
    const size_t whole = all ? held_.size() : wholeCharacters(held_);
    if (whole == 0) return;
    write_(held_.substr(0, whole));
    held_.erase(0, whole);
  }

  Write write_;
  Flush flush_;
  std::vector<char> space_;
  std::string held_;  // printed, not yet handed on
};

// Hands out the lines typed, each turned into Big5 before the program sees a byte of it, so
// that a character typed in two pieces is whole. A line that cannot be Big5 never reaches the
// program: it says so on `echo` and hands out an empty line instead.
class TypingBuffer : public std::streambuf {
 public:
  // Reads the next line with its line end, if any, in Big5; false at the end of the input.
  // `refused`: the line held what Big5 cannot hold.
  using ReadLine = std::function<bool(std::string& big5, bool& refused)>;

  TypingBuffer(ReadLine readLine, std::ostream& echo)
      : readLine_(std::move(readLine)), echo_(echo) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    bool refused = false;
    if (!readLine_(line_, refused)) return traits_type::eof();
    if (refused) {
      echo_ << Terminal::kRefusal;
      echo_.flush();
      line_ = "\n";
    }
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  ReadLine readLine_;
  std::ostream& echo_;
  std::string line_;
};

#ifdef _WIN32

// Text in code page `from` as UTF-16; false when a byte does not belong to it.
bool toWide(UINT from, const std::string& text, std::wstring& wide, DWORD flags) {
  wide.clear();
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(from, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(from, flags, text.data(), size, &wide[0], length) == length;
}

// UTF-16 as Big5; false when a character has no Big5 form.
bool toBig5(const std::wstring& wide, std::string& big5) {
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

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::unique_ptr<std::streambuf> consoleShowing(HANDLE console) {
  const auto write = [console](const std::string& big5) {
    std::wstring wide;
    toWide(950, big5, wide, 0);  // bytes that are not Big5 show as U+FFFD
    DWORD written = 0;
    for (size_t done = 0; done < wide.size(); done += written) {
      const DWORD piece =
          static_cast<DWORD>(wide.size() - done > 16384 ? 16384 : wide.size() - done);
      if (!WriteConsoleW(console, wide.data() + done, piece, &written, nullptr) || written == 0) {
        return;
      }
    }
  };
  return std::make_unique<ShowingBuffer>(write, [] { return true; });
}

std::unique_ptr<std::streambuf> consoleTyping(HANDLE console, std::ostream& echo) {
  const auto readLine = [console](std::string& big5, bool& refused) {
    std::wstring wide;
    for (;;) {
      wchar_t piece[256];
      DWORD got = 0;
      if (!ReadConsoleW(console, piece, 256, &got, nullptr) || got == 0) break;
      wide.append(piece, got);
      if (wide.back() == L'\n') break;
    }
    // Ctrl-Z at the start of a line ends the input, as it does for the C library's streams.
    if (wide.empty() || wide[0] == L'\x1a') return false;
    // The console ends a line with CR LF; the program's lines end with LF alone.
    if (wide.size() >= 2 && wide[wide.size() - 2] == L'\r' && wide.back() == L'\n') {
      wide.erase(wide.size() - 2, 1);
    }
    refused = !toBig5(wide, big5);
    return true;
  };
  return std::make_unique<TypingBuffer>(readLine, echo);
}

#else

// One direction of iconv, closed with the object.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : converter_(::iconv_open(to, from)) {}
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  ~Iconv() {
    if (ok()) ::iconv_close(converter_);
  }
  bool ok() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  // Appends `text` converted to `out`. Where a byte cannot be converted: with a
  // `replacement`, that is appended for it and the conversion goes on; without, false.
  bool convert(const std::string& text, std::string& out, const char* replacement) {
    ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
      char chunk[4096];
      char* to = chunk;
      size_t toLeft = sizeof chunk;
      const size_t done = ::iconv(converter_, &in, &inLeft, &to, &toLeft);
      out.append(chunk, static_cast<size_t>(to - chunk));
      if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
      if (replacement == nullptr) return false;
      out += replacement;
      ++in;
      --inLeft;
    }
    return true;
  }

 private:
  iconv_t converter_;
};

// True when the locale's characters are UTF-8. The program's own locale stays "C".
bool localeSpeaksUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  const char* set = std::setlocale(LC_CTYPE, "");
  const bool utf8 = set != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

#endif

}  // namespace

#ifndef _WIN32

std::unique_ptr<std::streambuf> Terminal::utf8Showing(std::streambuf* shown) {
  auto toUtf8 = std::make_shared<Iconv>("UTF-8", "CP950");
  const auto write = [shown, toUtf8](const std::string& big5) {
    std::string utf8;
    toUtf8->convert(big5, utf8, "\xEF\xBF\xBD");  // what is not Big5 shows as U+FFFD
    shown->sputn(utf8.data(), static_cast<std::streamsize>(utf8.size()));
  };
  return std::make_unique<ShowingBuffer>(write, [shown] { return shown->pubsync() == 0; });
}

std::unique_ptr<std::streambuf> Terminal::utf8Typing(std::streambuf* typed, std::ostream& echo) {
  auto toBig5 = std::make_shared<Iconv>("CP950", "UTF-8");
  const auto readLine = [typed, toBig5](std::string& big5, bool& refused) {
    std::string utf8;
    for (int c = typed->sbumpc(); c != std::char_traits<char>::eof(); c = typed->sbumpc()) {
      utf8 += static_cast<char>(c);
      if (c == '\n') break;
    }
    if (utf8.empty()) return false;
    big5.clear();
    // Invalid UTF-8, a character that Big5 lacks, or the input ending inside a character.
    refused = !toBig5->ok() || !toBig5->convert(utf8, big5, nullptr);
    return true;
  };
  return std::make_unique<TypingBuffer>(readLine, echo);
}

Terminal::Terminal(std::istream& in, std::ostream& out)
    : in_(in), out_(out), oldIn_(in.rdbuf()), oldOut_(out.rdbuf()) {
  if (!localeSpeaksUtf8()) return;
  if (::isatty(STDOUT_FILENO)) {
    showing_ = utf8Showing(oldOut_);
    out.rdbuf(showing_.get());
  }
  if (::isatty(STDIN_FILENO)) {
    typing_ = utf8Typing(oldIn_, out);
    in.rdbuf(typing_.get());
  }
}

#else

Terminal::Terminal(std::istream& in, std::ostream& out)
    : in_(in), out_(out), oldIn_(in.rdbuf()), oldOut_(out.rdbuf()) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (isConsole(output)) {
    showing_ = consoleShowing(output);
    out.rdbuf(showing_.get());
  }
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (isConsole(input)) {
    typing_ = consoleTyping(input, out);
    in.rdbuf(typing_.get());
  }
}

std::unique_ptr<std::streambuf> Terminal::utf8Showing(std::streambuf* shown) {
  const auto write = [shown](const std::string& big5) {
    std::wstring wide;
    toWide(950, big5, wide, 0);
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &utf8[0], length, nullptr, nullptr);
    shown->sputn(utf8.data(), static_cast<std::streamsize>(utf8.size()));
  };
  return std::make_unique<ShowingBuffer>(write, [shown] { return shown->pubsync() == 0; });
}

std::unique_ptr<std::streambuf> Terminal::utf8Typing(std::streambuf* typed, std::ostream& echo) {
  const auto readLine = [typed](std::string& big5, bool& refused) {
    std::string utf8;
    for (int c = typed->sbumpc(); c != std::char_traits<char>::eof(); c = typed->sbumpc()) {
      utf8 += static_cast<char>(c);
      if (c == '\n') break;
    }
    if (utf8.empty()) return false;
    std::wstring wide;
    refused = !toWide(CP_UTF8, utf8, wide, MB_ERR_INVALID_CHARS) || !toBig5(wide, big5);
    if (refused) big5.clear();
    return true;
  };
  return std::make_unique<TypingBuffer>(readLine, echo);
}

#endif

Terminal::~Terminal() {
  out_.flush();
  out_.rdbuf(oldOut_);
  in_.rdbuf(oldIn_);
}
