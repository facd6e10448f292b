// The POSIX side of the Terminal: a terminal whose locale may speak UTF-8, its Ctrl-C a signal.
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/terminal.h"

namespace {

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

}  // namespace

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

bool Terminal::outputIsATerminal() { return ::isatty(STDOUT_FILENO) != 0; }
