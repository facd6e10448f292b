// The Windows side of the Terminal: the console's wide characters, whatever its code page, and
// its Ctrl-C, which the system hands to a thread of its own.
#include <windows.h>

#include <filesystem>
#include <string>

#include "files/native_path.h"
#include "text/big5_text.h"
#include "text/showing_buffer.h"
#include "text/terminal.h"
#include "text/typing_buffer.h"

namespace {

using escapes::hexEscape;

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

}  // namespace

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

bool Terminal::outputIsATerminal() { return isConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }
