#include "text/console.h"

#include "base/messages.h"
#include "base/number_read.h"
#include "text/big5_text.h"
#include "text/terminal.h"

namespace {
constexpr int kEnd = std::char_traits<char>::eof();
}  // namespace

// Lets readInt32 read straight from the input buffer, byte by byte. The end of the input is
// asked for once: a terminal's end is not sticky, and asking again would wait for more typing.
class Console::NumberSource {
 public:
  explicit NumberSource(std::streambuf* in) : in_(in) {}
  int peek() {
    if (ended_ || in_ == nullptr) return kEnd;
    const int c = in_->sgetc();
    ended_ = c == kEnd;
    return c;
  }
  void bump() {
    const int c = in_->sbumpc();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') {
      tookText_ = true;
    }
  }
  // True when nothing but white space came before the end of the input.
  bool metTheEnd() const { return !tookText_ && ended_; }
  bool ended() const { return ended_; }

 private:
  std::streambuf* in_;
  bool tookText_ = false;
  bool ended_ = false;
};

Console::Console(std::istream& in, std::ostream& out, bool typed)
    : in_(in.rdbuf()), out_(out), typed_(typed) {}

void Console::letInterruptEndInput(bool ends) {
  if (typed_) Terminal::letInterruptEndInput(ends);
}

std::string Console::readAnswer() {
  out_.flush();
  std::string answer;
  if (endSeen_ || in_ == nullptr || in_->sgetc() == kEnd) {
    atEnd_ = endSeen_ = true;
    return answer;
  }
  // Bytes after the last line end are a last line.
  bool cut = false;
  int c = in_->sbumpc();
  for (; c != '\n' && c != kEnd; c = in_->sbumpc()) {
    if (answer.size() < kAnswerLimit) {
      answer.push_back(static_cast<char>(c));
    } else {
      cut = true;
    }
  }
  endSeen_ = c == kEnd;
  // The limit never splits a character: a name typed again must find what was kept.
  if (cut) {
    answer.resize(Big5Text::wholeLength(answer));
    if (hints_ != nullptr) {
      messages::say(*hints_,
                    "courses: an answer keeps at most {1} bytes (24 Chinese characters); this one "
                    "was kept as: {2}\n",
                    kAnswerLimit, answer);
      hints_->flush();
    }
  }
  return answer;
}

bool Console::readNumber(int32_t& value) {
  out_.flush();
  if (endSeen_) {
    atEnd_ = true;
    return false;
  }
  NumberSource source(in_);
  const bool found = readInt32(source, value);
  if (!found && source.metTheEnd()) {
    atEnd_ = endSeen_ = true;
    return false;
  }
  if (source.ended()) {
    endSeen_ = true;
  } else {
    discardRestOfLine();
  }
  return found;
}

void Console::discardRestOfLine() {
  int c = in_->sbumpc();
  while (c != '\n' && c != kEnd) c = in_->sbumpc();
  endSeen_ = c == kEnd;
}
