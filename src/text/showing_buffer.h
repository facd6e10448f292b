// ShowingBuffer stands before what a terminal shows: it collects what the program prints in
// Big5 and hands it on in whole characters, each control made a visible escape, at every flush
// and whenever its space is full, and it remembers what has been printed since the last line
// end, the prompt that the program waits behind. How the characters reach the terminal (as
// UTF-8, as Big5, through a console's wide characters) is its owner's, given as functions.
// The escapes that it shows controls by are in `escapes`, for paths and consoles too.
#ifndef COURSES_TEXT_SHOWING_BUFFER_H_
#define COURSES_TEXT_SHOWING_BUFFER_H_

#include <cstddef>
#include <filesystem>
#include <functional>
#include <streambuf>
#include <string>
#include <vector>

namespace escapes {

// True for a byte that a terminal would take for a command, not a character: C0 controls but
// the line end, DEL, and the byte that code page 950 turns into the C1 control U+0080.
bool isControl(unsigned char c);
// True for a byte 0x80-0x9F, which an 8-bit terminal takes for a C1 control (0x9B for CSI).
bool isC1(unsigned char c);
// The escape <9B> for `byte`.
std::string hexEscape(unsigned char byte);
// The length of the character that begins at `at` in Big5 `text`, as a terminal is shown it:
// a byte 0x80-0x9F is one on its own, since an 8-bit terminal obeys it as a C1 control
// whatever follows (0x9B then H is CSI H, the cursor sent home); Big5's characters begin at
// 0xA1.
size_t shownLength(const std::string& text, size_t at);
// `big5` with each control shown as a visible escape: ^[ for ESC, ^? for DEL, <80> for 0x80,
// and so for each byte 0x81-0x9F.
std::string visible(const std::string& big5);

}  // namespace escapes

class ShowingBuffer : public std::streambuf {
 public:
  using Write = std::function<void(const std::string& big5)>;
  using Flush = std::function<bool()>;
  using WritePath = std::function<void(const std::filesystem::path& path)>;

  ShowingBuffer(Write write, Flush flush, WritePath writePath)
      : write_(std::move(write)),
        flush_(std::move(flush)),
        writePath_(std::move(writePath)),
        space_(kSpace) {
    setp(space_.data(), space_.data() + space_.size());
  }

  static constexpr size_t kSpace = 4096;

  // Shows `path` after all that was printed before it.
  void showPath(const std::filesystem::path& path);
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
  void handOn(bool all);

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

#endif  // COURSES_TEXT_SHOWING_BUFFER_H_
