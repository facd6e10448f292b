// Console is the dialogue's side of standard input and output: it reads the user's answers and
// numbers line by line and flushes what was printed before every read, so that each prompt is
// on the screen before the program waits. It borrows both streams.
#ifndef COURSES_TEXT_CONSOLE_H_
#define COURSES_TEXT_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

class Console {
 public:
  // The most bytes of a line that an answer keeps.
  static constexpr size_t kAnswerLimit = 49;

  // `typed`: a person types the input at a terminal.
  Console(std::istream& in, std::ostream& out, bool typed = false);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  std::ostream& out() { return out_; }
  // Where a hint for the person goes (standard error at a terminal), or null for none: what an
  // answer kept when its line was longer than an answer keeps.
  void hintTo(std::ostream* hints) { hints_ = hints; }

  // The next line, at most its first kAnswerLimit bytes (one fewer where the limit would cut a
  // Big5 character in two), without its line end; the rest of the line is discarded. A last
  // line without a line end is a line. Empty for an empty line and at the end of input.
  std::string readAnswer();

  // True and `value` set when a number stands next, after white space and blank lines; the
  // rest of its line is discarded. False when the first line with text holds no number that
  // fits a signed 32-bit integer (that line is discarded, with or without a line end), or
  // when the input ended before any text.
  bool readNumber(int32_t& value);

  // True once a read has found the end of the input, with nothing before it. Once the input
  // has ended, every later read finds the end at once, without asking the input again: at a
  // terminal, one end of input is one end.
  bool atEnd() const { return atEnd_; }
  // True when a person types the input at a terminal.
  bool typed() const { return typed_; }
  // At a terminal, lets a Ctrl-C during the next reads end the input as one end of input does,
  // or not (`ends`), where the program catches it (Terminal::catchInterrupts()).
  void letInterruptEndInput(bool ends);
  // After an end of input at a terminal that the program took as a warning: the next read
  // asks the terminal again.
  void readOnAfterEnd() { atEnd_ = endSeen_ = false; }

 private:
  class NumberSource;

  void discardRestOfLine();

  std::streambuf* in_;
  std::ostream& out_;
  std::ostream* hints_ = nullptr;
  bool typed_;
  bool atEnd_ = false;
  bool endSeen_ = false;  // a read met the end after some bytes: the next one finds it
};

#endif  // COURSES_TEXT_CONSOLE_H_
