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
  void bump() { in_->sbumpc(); }

 private:
  std::streambuf* in_;
};

Console::Console(std::istream& in, std::ostream& out) : in_(in.rdbuf()), out_(out) {}

std::string Console::readAnswer() {
  out_.flush();
  std::string answer;
  if (in_ == nullptr) {
    atEnd_ = true;
    return answer;
  }
  for (int c = in_->sbumpc(); c != '\n'; c = in_->sbumpc()) {
    if (c == kEnd) {
      atEnd_ = true;
      break;
    }
    if (answer.size() < kAnswerLimit) answer.push_back(static_cast<char>(c));
  }
  return answer;
}

bool Console::readNumber(int32_t& value) {
  out_.flush();
  NumberSource source(in_);
  const bool found = readInt32(source, value);
  discardRestOfLine();
  return found;
}

void Console::discardRestOfLine() {
  if (in_ == nullptr) {
    atEnd_ = true;
    return;
  }
  for (int c = in_->sbumpc(); c != '\n'; c = in_->sbumpc()) {
    if (c == kEnd) {
      atEnd_ = true;
      return;
    }
  }
}
