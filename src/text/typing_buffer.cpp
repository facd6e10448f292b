#include "text/typing_buffer.h"

#include "text/big5_characters.h"
#include "text/showing_buffer.h"
#include "text/terminal.h"

namespace {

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

// True when a typed Big5 line holds a control byte before its line end.
bool holdsControl(const std::string& line) {
  bool found = false;
  const size_t end = !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
  forEachCharacter(line.substr(0, end), [&](size_t at, size_t length) {
    found = found || (length == 1 && escapes::isControl(static_cast<unsigned char>(line[at])));
  });
  return found;
}

}  // namespace

TypingBuffer::int_type TypingBuffer::underflow() {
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

TypingBuffer::Prompt promptOf(std::streambuf* shown) {
  auto* showing = dynamic_cast<ShowingBuffer*>(shown);
  if (showing == nullptr) return {};
  return {[showing] { return showing->lastLine(); }, [showing] { showing->lineTyped(); }};
}
