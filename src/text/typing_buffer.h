// TypingBuffer hands out the lines typed at a terminal, each turned into Big5 before the
// program sees a byte of it, so that a character typed in two pieces is whole. A line that
// cannot be Big5, or that holds a control byte, never reaches the program: it says so on
// `echo`, shows the prompt again and hands out the next line instead. How a line is read (as
// UTF-8, as Big5, through a console's wide characters) is its owner's, given as a function.
#ifndef COURSES_TEXT_TYPING_BUFFER_H_
#define COURSES_TEXT_TYPING_BUFFER_H_

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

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
  int_type underflow() override;

 private:
  ReadLine readLine_;
  std::ostream& echo_;
  Prompt prompt_;
  std::string line_;
};

// The prompt that `shown`, a ShowingBuffer or none, has last printed.
TypingBuffer::Prompt promptOf(std::streambuf* shown);

#endif  // COURSES_TEXT_TYPING_BUFFER_H_
