#include "terminal.h"

#include "big5_text.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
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

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::unique_ptr<std::streambuf> consoleShowing(HANDLE console) {
  const auto write = [console](const std::string& big5) {
    const std::wstring wide = Big5Text::big5ToWide(big5);  // what is not Big5 shows as U+FFFD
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
    refused = !Big5Text::wideToBig5(wide, big5);
    return true;
  };
  return std::make_unique<TypingBuffer>(readLine, echo);
}

#else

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

std::unique_ptr<std::streambuf> Terminal::utf8Showing(std::streambuf* shown) {
  auto toUtf8 = std::make_shared<Big5Text>(Big5Text::Direction::kToUtf8);
  const auto write = [shown, toUtf8](const std::string& big5) {
    std::string utf8;
    toUtf8->appendReplacing(big5, utf8);  // what is not Big5 shows as U+FFFD
    shown->sputn(utf8.data(), static_cast<std::streamsize>(utf8.size()));
  };
  return std::make_unique<ShowingBuffer>(write, [shown] { return shown->pubsync() == 0; });
}

std::unique_ptr<std::streambuf> Terminal::utf8Typing(std::streambuf* typed, std::ostream& echo) {
  auto toBig5 = std::make_shared<Big5Text>(Big5Text::Direction::kFromUtf8);
  const auto readLine = [typed, toBig5](std::string& big5, bool& refused) {
    std::string utf8;
    for (int c = typed->sbumpc(); c != std::char_traits<char>::eof(); c = typed->sbumpc()) {
      utf8 += static_cast<char>(c);
      if (c == '\n') break;
    }
    if (utf8.empty()) return false;
    big5.clear();
    // Invalid UTF-8, a character that Big5 lacks, or the input ending inside a character.
    refused = !toBig5->append(utf8, big5);
    return true;
  };
  return std::make_unique<TypingBuffer>(readLine, echo);
}

#ifndef _WIN32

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

#endif

Terminal::~Terminal() {
  out_.flush();
  out_.rdbuf(oldOut_);
  in_.rdbuf(oldIn_);
}
