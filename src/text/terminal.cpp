#include "text/terminal.h"

#include "base/utf8_characters.h"
#include "files/native_path.h"
#include "text/big5_characters.h"
#include "text/big5_text.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#endif

const char Terminal::kRefusal[] = "輸入的文字有 Big5 沒有的字, 這一行不算!!\n";
const char Terminal::kControlRefusal[] = "輸入的文字有控制鍵, 這一行不算!!\n";

namespace {

constexpr size_t kShowingBuffer = 4096;

// A byte that a terminal would take for a command, not a character: C0 controls but the line
// end, DEL, and the byte that code page 950 turns into the C1 control U+0080.
bool isControl(unsigned char c) { return (c < 0x20 && c != '\n') || c == 0x7F || c == 0x80; }

// Calls `visit(offset, length)` for each character of Big5 `text`: a lead byte and a byte that
// may follow it, or a byte on its own.
template <class Visit>
void forEachCharacter(const std::string& text, Visit visit) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = big5::characterLength(text, i);
    visit(i, length);
    i += length;
  }
}

// The escape <9B> for `byte`.
std::string hexEscape(unsigned char byte) {
  const char* const digits = "0123456789ABCDEF";
  return std::string{'<', digits[byte >> 4], digits[byte & 15], '>'};
}

// A byte 0x80-0x9F on its own, which an 8-bit terminal takes for a C1 control (0x9B for CSI).
bool isC1(unsigned char c) { return c >= 0x80 && c <= 0x9F; }

// The length of the character that begins at `at` in Big5 `text`, as a terminal is shown it:
// a byte 0x80-0x9F is one on its own, since an 8-bit terminal obeys it as a C1 control
// whatever follows (0x9B then H is CSI H, the cursor sent home); Big5's characters begin at
// 0xA1.
size_t shownLength(const std::string& text, size_t at) {
  return isC1(static_cast<unsigned char>(text[at])) ? 1 : big5::characterLength(text, at);
}

// `big5` with each control shown as a visible escape: ^[ for ESC, ^? for DEL, <80> for 0x80,
// and so for each byte 0x81-0x9F.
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
      shown += static_cast<char>(c + 0x40);
    }
  }
  return shown;
}

// True when a typed Big5 line holds a control byte before its line end.
bool holdsControl(const std::string& line) {
  bool found = false;
  const size_t end = !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
  forEachCharacter(line.substr(0, end), [&](size_t at, size_t length) {
    found = found || (length == 1 && isControl(static_cast<unsigned char>(line[at])));
  });
  return found;
}

// Collects what is printed in Big5 and hands it on in whole characters, with its controls made
// visible, at every flush and whenever its space is full. It remembers what has been printed
// since the last line end: the prompt that the program is waiting behind.
class ShowingBuffer : public std::streambuf {
 public:
  using Write = std::function<void(const std::string& big5)>;
  using Flush = std::function<bool()>;
  using WritePath = std::function<void(const std::filesystem::path& path)>;

  ShowingBuffer(Write write, Flush flush, WritePath writePath)
      : write_(std::move(write)),
        flush_(std::move(flush)),
        writePath_(std::move(writePath)),
        space_(kShowingBuffer) {
    setp(space_.data(), space_.data() + space_.size());
  }

  // Shows `path` after all that was printed before it.
  void showPath(const std::filesystem::path& path) {
    handOn(true);
    writePath_(path);
    lastLine_ += shownPath(path);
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
    const size_t whole = all ? held_.size() : Big5Text::wholeLength(held_);
    if (whole == 0) return;
    const std::string piece = held_.substr(0, whole);
    const size_t lineEnd = piece.rfind('\n');
    lastLine_ = lineEnd == std::string::npos ? lastLine_ + piece : piece.substr(lineEnd + 1);
    write_(visible(piece));
    held_.erase(0, whole);
  }

 public:
  // What has been printed since the last line end or the last line typed, in Big5: the prompt
  // that the program is waiting behind.
  std::string lastLine() {
    handOn(false);
    return lastLine_ + held_;
  }
  // A line was typed: the terminal's echo of it ended the line on the screen.
  void lineTyped() {
    handOn(false);
    lastLine_ = held_;
  }

 private:
  Write write_;
  Flush flush_;
  WritePath writePath_;
  std::vector<char> space_;
  std::string held_;      // printed, not yet handed on
  std::string lastLine_;  // handed on since the last line end
};

// Hands out the lines typed, each turned into Big5 before the program sees a byte of it, so
// that a character typed in two pieces is whole. A line that cannot be Big5, or that holds a
// control byte, never reaches the program: it says so on `echo`, shows the prompt again and
// hands out the next line instead.
class TypingBuffer : public std::streambuf {
 public:
  // Reads the next line with its line end, if any, in Big5; false at the end of the input.
  // `refused`: the line held what Big5 cannot hold.
  using ReadLine = std::function<bool(std::string& big5, bool& refused)>;
  // The screen's side: the prompt that the program waits behind, in Big5, and the news that a
  // line was typed.
  struct Prompt {
    std::function<std::string()> text;
    std::function<void()> lineTyped;
  };

  TypingBuffer(ReadLine readLine, std::ostream& echo, Prompt prompt)
      : readLine_(std::move(readLine)), echo_(echo), prompt_(std::move(prompt)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
      bool refused = false;
      if (!readLine_(line_, refused)) return traits_type::eof();
      const std::string prompt = prompt_.text ? prompt_.text() : std::string();
      if (prompt_.lineTyped) prompt_.lineTyped();
      const bool control = !refused && holdsControl(line_);
      if (!refused && !control) break;
      echo_ << (control ? Terminal::kControlRefusal : Terminal::kRefusal) << prompt;
      echo_.flush();
    }
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  ReadLine readLine_;
  std::ostream& echo_;
  Prompt prompt_;
  std::string line_;
};

// The prompt that `shown`, a ShowingBuffer or none, has last printed.
TypingBuffer::Prompt promptOf(std::streambuf* shown) {
  auto* showing = dynamic_cast<ShowingBuffer*>(shown);
  if (showing == nullptr) return {};
  return {[showing] { return showing->lastLine(); }, [showing] { showing->lineTyped(); }};
}

#ifdef _WIN32

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void writeWide(HANDLE console, const std::wstring& wide) {
  DWORD written = 0;
  for (size_t done = 0; done < wide.size(); done += written) {
    const DWORD piece = static_cast<DWORD>(wide.size() - done > 16384 ? 16384 : wide.size() - done);
    if (!WriteConsoleW(console, wide.data() + done, piece, &written, nullptr) || written == 0) {
      return;
    }
  }
}

std::unique_ptr<std::streambuf> consoleShowing(HANDLE console) {
  const auto write = [console](const std::string& big5) {
    writeWide(console, Big5Text::big5ToWide(big5));  // what is not Big5 shows as U+FFFD
  };
  const auto writePath = [console](const std::filesystem::path& path) {
    const std::filesystem::path spelled = spelledPath(path);
    std::wstring shown;
    for (const wchar_t c : spelled.native()) {
      if (c < 0x20 || c == 0x7F) {
        shown += c == 0x7F ? L"^?" : std::wstring{L'^', static_cast<wchar_t>(c + 0x40)};
      } else if (c >= 0x80 && c <= 0x9F) {  // C1, which a console may obey
        const std::string escape = hexEscape(static_cast<unsigned char>(c));
        shown += std::wstring(escape.begin(), escape.end());
      } else {
        shown += c;
      }
    }
    writeWide(console, shown);
  };
  return std::make_unique<ShowingBuffer>(
      write, [] { return true; }, writePath);
}

// What a Ctrl-C does at the console, set up before any is caught. The handler runs on a
// thread of its own; the lock keeps the two threads' view of these whole.
CRITICAL_SECTION interruptLock;
bool interruptEndsInput = false;  // the next one ends the input, once
bool interrupted = false;         // one came that ends the input, not yet taken
HANDLE interruptCame = nullptr;   // set while `interrupted` is
HANDLE consoleInput = nullptr;

// Puts an Enter in the console's input: some consoles go on waiting for the line after a
// Ctrl-C, and this one ends it (the reading thread drops it, with the line).
void typeEnter() {
  INPUT_RECORD keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    KEY_EVENT_RECORD& key = keys[i].Event.KeyEvent;
    keys[i].EventType = KEY_EVENT;
    key.bKeyDown = i == 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = VK_RETURN;
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = L'\r';
  }
  DWORD put = 0;
  WriteConsoleInputW(consoleInput, keys, 2, &put);
}

BOOL WINAPI onConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  EnterCriticalSection(&interruptLock);
  const bool ends = interruptEndsInput;
  if (ends) {
    interruptEndsInput = false;
    interrupted = true;
    SetEvent(interruptCame);
    typeEnter();
  }
  LeaveCriticalSection(&interruptLock);
  return ends ? TRUE : FALSE;  // FALSE: the system's own handler ends the program, as always
}

// Drops a Ctrl-C that came and was not taken, and the Enter it typed. Under the lock.
void dropInterrupt() {
  if (interrupted) FlushConsoleInputBuffer(consoleInput);
  interrupted = false;
  ResetEvent(interruptCame);
}

// True when a Ctrl-C came that ends the input: the reading thread takes it, and what was
// typed with it goes. `aborted`: the console's read was just cut short, perhaps before the
// handler ran.
bool tookInterrupt(bool aborted) {
  if (interruptCame == nullptr) return false;
  if (aborted) WaitForSingleObject(interruptCame, 1000);  // or the system ends the program
  EnterCriticalSection(&interruptLock);
  const bool took = interrupted;
  dropInterrupt();
  LeaveCriticalSection(&interruptLock);
  return took;
}

std::unique_ptr<std::streambuf> consoleTyping(HANDLE console, std::ostream& echo) {
  std::streambuf* shown = echo.rdbuf();
  const auto readLine = [console](std::string& big5, bool& refused) {
    std::wstring wide;
    for (;;) {
      wchar_t piece[256];
      DWORD got = 0;
      const bool read = ReadConsoleW(console, piece, 256, &got, nullptr) && got > 0;
      // A Ctrl-C that ends the input ends the line, or cuts the read short; the line goes.
      if (tookInterrupt(!read && GetLastError() == ERROR_OPERATION_ABORTED)) return false;
      if (!read) break;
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
  return std::make_unique<TypingBuffer>(readLine, echo, promptOf(shown));
}

#else

// The name that the locale's characters are chosen by (LC_ALL, LC_CTYPE, LANG), or empty.
std::string localeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "";
}

// True when the locale's name says UTF-8 ("zh_TW.UTF-8", "C.utf8").
bool nameSaysUtf8(const std::string& name) {
  std::string codeset = name.substr(std::min(name.find('.'), name.size()));
  codeset = codeset.substr(0, codeset.find('@'));
  for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return codeset == ".utf-8" || codeset == ".utf8";
}

// True when the locale that the environment names cannot be set: it is not installed.
bool localeIsMissing() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  const bool missing = std::setlocale(LC_CTYPE, "") == nullptr;
  std::setlocale(LC_CTYPE, saved.c_str());
  return missing;
}

// What a Ctrl-C does at the terminal, set up before any is caught: the handler touches only
// these.
volatile sig_atomic_t interruptEndsInput = 0;  // the next one ends the input, once
volatile sig_atomic_t interrupted = 0;         // one came that ends the input

void onInterrupt(int signal) {
  if (interruptEndsInput) {
    interruptEndsInput = 0;
    interrupted = 1;
    return;  // the read waiting at the terminal returns, and finds the end of the input
  }
  ::signal(signal, SIG_DFL);  // and ends as the signal would have ended it
  ::raise(signal);
}

// Standard input at a terminal, read with the system's read(): a read that a Ctrl-C
// interrupts, where the program lets it end the input, finds the input's end.
class InterruptibleInput : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
      if (interrupted) {
        interrupted = 0;
        return traits_type::eof();
      }
      const ssize_t got = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (got > 0) {
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
      }
      if (got < 0 && errno == EINTR) continue;
      return traits_type::eof();
    }
  }

 private:
  char buffer_[4096];
};

// True when the locale's characters are UTF-8; where the locale is not installed, when its
// name says so (a terminal set up for it is UTF-8 all the same). The program's own locale
// stays "C".
bool localeIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  const char* set = std::setlocale(LC_CTYPE, "");
  const bool utf8 =
      set != nullptr ? std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 : nameSaysUtf8(localeName());
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

#endif

// The escape of a control byte of a path: ^[ for ESC, ^? for DEL, <9B> for a C1 control.
std::string pathEscape(unsigned char byte) {
  if (byte == 0x7F) return "^?";
  if (byte < 0x20) return std::string{'^', static_cast<char>(byte + 0x40)};
  return hexEscape(byte);
}

bool isPathControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// `path` on `shown`, bytes in the terminal's own encoding, with each byte that the terminal
// could take for a control as a visible escape: C0, DEL, and a byte 0x80-0x9F that makes no
// character. At a UTF-8 terminal (`utf8`) a character is UTF-8, and U+0080-U+009F is a C1
// control; anywhere else a character is a Big5 pair, as in names, and no byte 0x80-0x9F
// begins one.
void writePathBytes(std::streambuf* shown, const std::string& path, bool utf8) {
  std::string bytes;
  for (size_t at = 0; at < path.size();) {
    const auto byte = static_cast<unsigned char>(path[at]);
    const size_t length = utf8 ? utf8::characterLength(path, at) : shownLength(path, at);
    if (utf8 && utf8::isC1Control(path, at, length)) {
      bytes += hexEscape(static_cast<unsigned char>(path[at + 1]));
    } else if (length > 1) {
      bytes.append(path, at, length);
    } else if (isPathControl(byte) || isC1(byte)) {
      bytes += pathEscape(byte);
    } else if (!utf8 && big5::isLeadByte(byte) && at + 1 < path.size() &&
               isPathControl(static_cast<unsigned char>(path[at + 1]))) {
      bytes += '\xFF';  // a lead byte on its own, which must not take the escape's ^ for its pair
    } else {
      bytes += path[at];
    }
    at += length == 0 ? 1 : length;
  }
  shown->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Hands bytes on with each control but a line end shown as a visible escape. A CR is held
// back until the next byte tells whether it ends a line.
class BytesShowingBuffer : public std::streambuf {
 public:
  explicit BytesShowingBuffer(std::streambuf* shown) : shown_(shown) {}
  ~BytesShowingBuffer() override {
    if (heldCr_) put("^M");
    shown_->pubsync();
  }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    std::string piece;
    for (std::streamsize i = 0; i < size; ++i) {
      const char c = data[i];
      const auto byte = static_cast<unsigned char>(c);
      if (heldCr_) piece += c == '\n' ? "\r" : "^M";
      heldCr_ = c == '\r';
      if (heldCr_ || c == '\n') {
        if (c == '\n') piece += c;
      } else if (byte < 0x20 || byte == 0x7f) {
        piece +=
            byte == 0x7f ? std::string("^?") : std::string{'^', static_cast<char>(byte + 0x40)};
      } else {
        piece += c;
      }
    }
    put(piece);
    return size;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
  }
  int sync() override { return shown_->pubsync(); }

 private:
  void put(const std::string& bytes) {
    shown_->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::streambuf* shown_;
  bool heldCr_ = false;
};

std::ostream& operator<<(std::ostream& out, const ShownPath& shown) {
  auto* showing = dynamic_cast<ShowingBuffer*>(out.rdbuf());
  if (showing == nullptr) return out << shownPath(shown.path);
  showing->showPath(shown.path);
  return out;
}

std::unique_ptr<std::streambuf> Terminal::utf8Showing(std::streambuf* shown) {
  auto toUtf8 = std::make_shared<Big5Text>(Big5Text::Direction::kToUtf8);
  const auto write = [shown, toUtf8](const std::string& big5) {
    std::string utf8;
    toUtf8->appendReplacing(big5, utf8);  // what is not Big5 shows as U+FFFD
    shown->sputn(utf8.data(), static_cast<std::streamsize>(utf8.size()));
  };
  return std::make_unique<ShowingBuffer>(
      write, [shown] { return shown->pubsync() == 0; },
      [shown](const std::filesystem::path& path) { writePathBytes(shown, pathKey(path), true); });
}

std::unique_ptr<std::streambuf> Terminal::big5Showing(std::streambuf* shown) {
  const auto write = [shown](const std::string& big5) {
    shown->sputn(big5.data(), static_cast<std::streamsize>(big5.size()));
  };
  return std::make_unique<ShowingBuffer>(
      write, [shown] { return shown->pubsync() == 0; },
      [shown](const std::filesystem::path& path) {
        writePathBytes(shown, shownPath(path), false);
      });
}

namespace {

// The next line typed on `typed`, with its line end if any; empty at the end of the input.
std::string typedLine(std::streambuf* typed) {
  std::string line;
  for (int c = typed->sbumpc(); c != std::char_traits<char>::eof(); c = typed->sbumpc()) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return line;
}

}  // namespace

std::unique_ptr<std::streambuf> Terminal::utf8Typing(std::streambuf* typed, std::ostream& echo) {
  auto toBig5 = std::make_shared<Big5Text>(Big5Text::Direction::kFromUtf8);
  const auto readLine = [typed, toBig5](std::string& big5, bool& refused) {
    const std::string utf8 = typedLine(typed);
    if (utf8.empty()) return false;
    big5.clear();
    // Invalid UTF-8, a character that Big5 lacks, or the input ending inside a character.
    refused = !toBig5->append(utf8, big5);
    return true;
  };
  return std::make_unique<TypingBuffer>(readLine, echo, promptOf(echo.rdbuf()));
}

std::unique_ptr<std::streambuf> Terminal::big5Typing(std::streambuf* typed, std::ostream& echo) {
  const auto readLine = [typed](std::string& big5, bool& refused) {
    big5 = typedLine(typed);
    refused = false;
    return !big5.empty();
  };
  return std::make_unique<TypingBuffer>(readLine, echo, promptOf(echo.rdbuf()));
}

Terminal::Terminal(std::istream& in, std::ostream& out, std::ostream& err, bool reports)
    : reports_(reports),
      in_(in),
      out_(out),
      err_(err),
      oldIn_(in.rdbuf()),
      oldOut_(out.rdbuf()),
      oldErr_(err.rdbuf()) {
  standBetween();
}

#ifndef _WIN32

bool Terminal::localeSpeaksUtf8() { return localeIsUtf8(); }

std::string Terminal::missingLocale() { return localeIsMissing() ? localeName() : ""; }

void Terminal::catchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = onInterrupt;  // and no SA_RESTART: the waiting read returns
  sigemptyset(&action.sa_mask);
  struct sigaction old;
  if (::sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
    ::sigaction(SIGINT, &action, nullptr);
  }
}

void Terminal::letInterruptEndInput(bool ends) { interruptEndsInput = ends ? 1 : 0; }

void Terminal::standBetween() {
  // Every terminal gets names, not commands; one that speaks UTF-8 gets UTF-8 as well.
  const bool utf8 = localeIsUtf8();
  // A report for a person is read in the locale's character set wherever it goes.
  if (::isatty(STDOUT_FILENO) || (reports_ && utf8)) {
    showing_ = utf8 ? utf8Showing(oldOut_) : big5Showing(oldOut_);
    out_.rdbuf(showing_.get());
  }
  errorsShown_ = ::isatty(STDERR_FILENO) != 0;
  if (errorsShown_ || (reports_ && utf8)) {
    showingErrors_ = utf8 ? utf8Showing(oldErr_) : big5Showing(oldErr_);
    err_.rdbuf(showingErrors_.get());
  }
  if (::isatty(STDIN_FILENO)) {
    terminalInput_ = std::make_unique<InterruptibleInput>();
    typing_ =
        utf8 ? utf8Typing(terminalInput_.get(), out_) : big5Typing(terminalInput_.get(), out_);
    in_.rdbuf(typing_.get());
  }
}

#else

void Terminal::catchInterrupts() {
  if (interruptCame != nullptr) return;
  consoleInput = GetStdHandle(STD_INPUT_HANDLE);
  InitializeCriticalSection(&interruptLock);
  const HANDLE came = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (came == nullptr) return;
  interruptCame = came;
  if (!SetConsoleCtrlHandler(onConsoleControl, TRUE)) interruptCame = nullptr;
}

void Terminal::letInterruptEndInput(bool ends) {
  if (interruptCame == nullptr) return;
  EnterCriticalSection(&interruptLock);
  interruptEndsInput = ends;
  if (!ends) dropInterrupt();  // one that came as the line was taken is too late to end it
  LeaveCriticalSection(&interruptLock);
}

void Terminal::standBetween() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (isConsole(output)) {
    showing_ = consoleShowing(output);
    out_.rdbuf(showing_.get());
  }
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  errorsShown_ = isConsole(errors);
  if (errorsShown_) {
    showingErrors_ = consoleShowing(errors);
    err_.rdbuf(showingErrors_.get());
  }
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (isConsole(input)) {
    typing_ = consoleTyping(input, out_);
    in_.rdbuf(typing_.get());
  }
}

#endif

std::unique_ptr<std::streambuf> Terminal::bytesShowing(std::streambuf* shown) {
  return std::make_unique<BytesShowingBuffer>(shown);
}

Terminal::ShownBytes::ShownBytes(std::ostream& out) : out_(out), old_(out.rdbuf()) {
#ifdef _WIN32
  const bool terminal = isConsole(GetStdHandle(STD_OUTPUT_HANDLE));
#else
  const bool terminal = ::isatty(STDOUT_FILENO) != 0;
#endif
  if (!terminal) return;
  showing_ = bytesShowing(old_);
  out_.rdbuf(showing_.get());
}

Terminal::ShownBytes::~ShownBytes() {
  if (showing_ == nullptr) return;
  out_.flush();
  out_.rdbuf(old_);
  showing_.reset();  // hands on what it held back
}

Terminal::~Terminal() {
  out_.flush();
  err_.flush();
  out_.rdbuf(oldOut_);
  err_.rdbuf(oldErr_);
  in_.rdbuf(oldIn_);
}
