// Terminal lets the program speak Big5 inside and still be read and typed at a terminal that
// does not: on a POSIX terminal whose locale speaks UTF-8, what is printed goes from Big5 to
// UTF-8 and what is typed from UTF-8 to Big5; on a Windows console, both go through the
// console's wide-character interface, whatever its code page. Anything that is not such a
// terminal (a pipe, a file, a Big5 terminal) gets and gives the bytes exactly as they are.
//
// It stands between the real streams and the std::istream and std::ostream that it is given,
// by giving them buffers of its own for as long as it lives; the Console and everything
// behind it keep speaking Big5. The platform's side stands in terminal_posix.cpp and
// terminal_windows.cpp.
#ifndef COURSES_TEXT_TERMINAL_H_
#define COURSES_TEXT_TERMINAL_H_

#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class Terminal {
 public:
  // Puts the conversions in front of `in` (standard input), `out` (standard output) and `err`
  // (standard error) where they are a terminal that needs them. `reports`: what is written is
  // a report for a person, which follows a UTF-8 locale to a pipe or a file too.
  Terminal(std::istream& in, std::ostream& out, std::ostream& err, bool reports = false);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();  // flushes, and gives the streams their own buffers back

  // True when standard input is a terminal: a person types there.
  bool typed() const { return typing_ != nullptr; }
  // True when standard error is a terminal (or console): a person reads the hints there.
  bool errorsShown() const { return errorsShown_; }

  // The terminal's buffers, also for tests. `typed` reads UTF-8 (or Big5) and hands out Big5;
  // a line that cannot be Big5 or that holds a control byte is refused: `kRefusal` (or
  // `kControlRefusal`) and the prompt that `echo` last showed are written to `echo`, and the
  // next line is read instead.
  // `shown` takes Big5 and writes UTF-8 (or Big5), with each control byte shown as a visible
  // escape (^[ for ESC), so that no name can move the cursor or change the title.
  static std::unique_ptr<std::streambuf> utf8Typing(std::streambuf* typed, std::ostream& echo);
  static std::unique_ptr<std::streambuf> big5Typing(std::streambuf* typed, std::ostream& echo);
  static std::unique_ptr<std::streambuf> utf8Showing(std::streambuf* shown);
  static std::unique_ptr<std::streambuf> big5Showing(std::streambuf* shown);

  // Bytes that are text already (the export's UTF-8), shown at a terminal: each control but a
  // line end (LF, or CR LF) as a visible escape, so that no name can move the cursor.
  static std::unique_ptr<std::streambuf> bytesShowing(std::streambuf* shown);
  // Puts bytesShowing() in front of `out` (standard output) while it lives, where that is a
  // terminal; otherwise leaves it as it is.
  class ShownBytes {
   public:
    explicit ShownBytes(std::ostream& out);
    ShownBytes(const ShownBytes&) = delete;
    ShownBytes& operator=(const ShownBytes&) = delete;
    ~ShownBytes();

   private:
    std::ostream& out_;
    std::streambuf* old_;
    std::unique_ptr<std::streambuf> showing_;
  };

#ifndef _WIN32
  // True when the locale's characters are UTF-8; the program's own locale stays "C". A locale
  // that is not installed is believed by its name ("zh_TW.UTF-8").
  static bool localeSpeaksUtf8();
  // The name of the locale that the environment asks for where it is not installed; empty
  // where it is, or none is asked for.
  static std::string missingLocale();
#endif
  // From now on a Ctrl-C at the terminal ends the program as before, unless
  // letInterruptEndInput(true) holds: then the first one is taken for an end of the input at
  // the read it interrupts (the menu warns of additions not saved).
  static void catchInterrupts();
  static void letInterruptEndInput(bool ends);

  // What a refused line makes the program say, in Big5: one that holds a character Big5 lacks,
  // and one that holds a control key (Ctrl-L, a tab, Esc), which is no character at all.
  static const char kRefusal[];
  static const char kControlRefusal[];

 private:
  // Gives each of the streams that is a terminal the buffer that the terminal needs.
  void standBetween();
  // True when standard output is a terminal (or console).
  static bool outputIsATerminal();

  const bool reports_;  // reports for a person, not the dialogue
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  std::streambuf* oldIn_;
  std::streambuf* oldOut_;
  std::streambuf* oldErr_;
  std::unique_ptr<std::streambuf> terminalInput_;  // standard input at a terminal
  std::unique_ptr<std::streambuf> typing_;
  std::unique_ptr<std::streambuf> showing_;
  std::unique_ptr<std::streambuf> showingErrors_;
  bool errorsShown_ = false;
};

// A path in a message: `out << ShownPath{path}`. A path is the system's own, not Big5 (on
// POSIX bytes in the locale's encoding, on Windows UTF-16): at a terminal it is shown in the
// terminal's own characters, each control as a visible escape, whatever Big5 lacks; anywhere
// else it is written as shownPath() gives it.
struct ShownPath {
  const std::filesystem::path& path;
};
std::ostream& operator<<(std::ostream& out, const ShownPath& shown);

#endif  // COURSES_TEXT_TERMINAL_H_
