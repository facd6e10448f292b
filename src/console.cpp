#include "console.h"

#include "number_read.h"

namespace {
constexpr int kEnd = std::char_traits<char>::eof();
}  // namespace

// Lets readInt32 read straight from the input buffer, byte by byte.
class Console::NumberSource {
 public:
  explicit NumberSource(std::streambuf* in) : in_(in) {}
  int peek() const { return in_ == nullptr ? kEnd : in_->sgetc(); }
  void bump() {
    const int c = in_->sbumpc();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') {
      tookText_ = true;
    }
  }
  // True when nothing but white space came before the end of the input.
  bool metTheEnd() const { return !tookText_ && peek() == kEnd; }

 private:
  std::streambuf* in_;
  bool tookText_ = false;
};

Console::Console(std::istream& in, std::ostream& out) : in_(in.rdbuf()), out_(out) {}

std::string Console::readAnswer() {
  out_.flush();
  std::string answer;
  if (in_ == nullptr || in_->sgetc() == kEnd) {
    atEnd_ = true;
    return answer;
  }
  // Bytes after the last line end are a last line.
  for (int c = in_->sbumpc(); c != '\n' && c != kEnd; c = in_->sbumpc()) {
    if (answer.size() < kAnswerLimit) answer.push_back(static_cast<char>(c));
  }
  return answer;
}

bool Console::readNumber(int32_t& value) {
  out_.flush();
  NumberSource source(in_);
  const bool found = readInt32(source, value);
  if (!found && source.metTheEnd()) {
    atEnd_ = true;
    return false;
  }
  discardRestOfLine();
  return found;
}

void Console::discardRestOfLine() {
  for (int c = in_->sbumpc(); c != '\n' && c != kEnd; c = in_->sbumpc()) {
  }
}
