#include "text/terminal.h"

#include "base/utf8_characters.h"
#include "files/native_path.h"
#include "text/big5_characters.h"
#include "text/big5_text.h"
#include "text/showing_buffer.h"
#include "text/typing_buffer.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

const char Terminal::kRefusal[] = "輸入的文字有 Big5 沒有的字, 這一行不算!!\n";
const char Terminal::kControlRefusal[] = "輸入的文字有控制鍵, 這一行不算!!\n";

namespace {

using escapes::hexEscape;
using escapes::isC1;
using escapes::shownLength;

// The escape of a control byte of a path: ^[ for ESC, ^? for DEL, <9B> for a C1 control.
std::string pathEscape(unsigned char byte) {
  if (byte == 0x7F) return "^?";
  if (byte < 0x20) return std::string{'^', static_cast<char>(byte + 0x40)};
  return hexEscape(byte);
}

bool isPathControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// `path` on `shown`, bytes in the terminal's own encoding, with each byte that the terminal
// could take for a control as a visible escape: C0, DEL, and a byte 0x80-0x9F that makes no
// character. At a UTF-8 terminal (`utf8`) a character is UTF-8, and U+0080-U+009F is a C1
// control; anywhere else a character is a Big5 pair, as in names, and no byte 0x80-0x9F
// begins one.
void writePathBytes(std::streambuf* shown, const std::string& path, bool utf8) {
  std::string bytes;
  for (size_t at = 0; at < path.size();) {
    const auto byte = static_cast<unsigned char>(path[at]);
    const size_t length = utf8 ? utf8::characterLength(path, at) : shownLength(path, at);
    if (utf8 && utf8::isC1Control(path, at, length)) {
      bytes += hexEscape(static_cast<unsigned char>(path[at + 1]));
    } else if (length > 1) {
      bytes.append(path, at, length);
    } else if (isPathControl(byte) || isC1(byte)) {
      bytes += pathEscape(byte);
    } else if (!utf8 && big5::isLeadByte(byte) && at + 1 < path.size() &&
               isPathControl(static_cast<unsigned char>(path[at + 1]))) {
      bytes += '\xFF';  // a lead byte on its own, which must not take the escape's ^ for its pair
    } else {
      bytes += path[at];
    }
    at += length == 0 ? 1 : length;
  }
  shown->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Hands bytes on with each control but a line end shown as a visible escape. A CR is held
// back until the next byte tells whether it ends a line.
class BytesShowingBuffer : public std::streambuf {
 public:
  explicit BytesShowingBuffer(std::streambuf* shown) : shown_(shown) {}
  ~BytesShowingBuffer() override {
    if (heldCr_) put("^M");
    shown_->pubsync();
  }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    std::string piece;
    for (std::streamsize i = 0; i < size; ++i) {
      const char c = data[i];
      const auto byte = static_cast<unsigned char>(c);
      if (heldCr_) piece += c == '\n' ? "\r" : "^M";
      heldCr_ = c == '\r';
      if (heldCr_ || c == '\n') {
        if (c == '\n') piece += c;
      } else if (byte < 0x20 || byte == 0x7f) {
        piece +=
            byte == 0x7f ? std::string("^?") : std::string{'^', static_cast<char>(byte + 0x40)};
      } else {
        piece += c;
      }
    }
    put(piece);
    return size;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
  }
  int sync() override { return shown_->pubsync(); }

 private:
  void put(const std::string& bytes) {
    shown_->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::streambuf* shown_;
  bool heldCr_ = false;
};

std::ostream& operator<<(std::ostream& out, const ShownPath& shown) {
  auto* showing = dynamic_cast<ShowingBuffer*>(out.rdbuf());
  if (showing == nullptr) return out << shownPath(shown.path);
  showing->showPath(shown.path);
  return out;
}

std::unique_ptr<std::streambuf> Terminal::utf8Showing(std::streambuf* shown) {
  auto toUtf8 = std::make_shared<Big5Text>(Big5Text::Direction::kToUtf8);
  const auto write = [shown, toUtf8](const std::string& big5) {
    std::string utf8;
    toUtf8->appendReplacing(big5, utf8);  // what is not Big5 shows as U+FFFD
    shown->sputn(utf8.data(), static_cast<std::streamsize>(utf8.size()));
  };
  return std::make_unique<ShowingBuffer>(
      write, [shown] { return shown->pubsync() == 0; },
      [shown](const std::filesystem::path& path) { writePathBytes(shown, pathKey(path), true); });
}

std::unique_ptr<std::streambuf> Terminal::big5Showing(std::streambuf* shown) {
  const auto write = [shown](const std::string& big5) {
    shown->sputn(big5.data(), static_cast<std::streamsize>(big5.size()));
  };
  return std::make_unique<ShowingBuffer>(
      write, [shown] { return shown->pubsync() == 0; },
      [shown](const std::filesystem::path& path) {
        writePathBytes(shown, shownPath(path), false);
      });
}

namespace {

// The next line typed on `typed`, with its line end if any; empty at the end of the input.
std::string typedLine(std::streambuf* typed) {
  std::string line;
  for (int c = typed->sbumpc(); c != std::char_traits<char>::eof(); c = typed->sbumpc()) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return line;
}

}  // namespace

std::unique_ptr<std::streambuf> Terminal::utf8Typing(std::streambuf* typed, std::ostream& echo) {
  auto toBig5 = std::make_shared<Big5Text>(Big5Text::Direction::kFromUtf8);
  const auto readLine = [typed, toBig5](std::string& big5, bool& refused) {
    const std::string utf8 = typedLine(typed);
    if (utf8.empty()) return false;
    big5.clear();
    // Invalid UTF-8, a character that Big5 lacks, or the input ending inside a character.
    refused = !toBig5->append(utf8, big5);
    return true;
  };
  return std::make_unique<TypingBuffer>(readLine, echo, promptOf(echo.rdbuf()));
}

std::unique_ptr<std::streambuf> Terminal::big5Typing(std::streambuf* typed, std::ostream& echo) {
  const auto readLine = [typed](std::string& big5, bool& refused) {
    big5 = typedLine(typed);
    refused = false;
    return !big5.empty();
  };
  return std::make_unique<TypingBuffer>(readLine, echo, promptOf(echo.rdbuf()));
}

Terminal::Terminal(std::istream& in, std::ostream& out, std::ostream& err, bool reports)
    : reports_(reports),
      in_(in),
      out_(out),
      err_(err),
      oldIn_(in.rdbuf()),
      oldOut_(out.rdbuf()),
      oldErr_(err.rdbuf()) {
  standBetween();
}

std::unique_ptr<std::streambuf> Terminal::bytesShowing(std::streambuf* shown) {
  return std::make_unique<BytesShowingBuffer>(shown);
}

Terminal::ShownBytes::ShownBytes(std::ostream& out) : out_(out), old_(out.rdbuf()) {
  if (!outputIsATerminal()) return;
  showing_ = bytesShowing(old_);
  out_.rdbuf(showing_.get());
}

Terminal::ShownBytes::~ShownBytes() {
  if (showing_ == nullptr) return;
  out_.flush();
  out_.rdbuf(old_);
  showing_.reset();  // hands on what it held back
}

Terminal::~Terminal() {
  out_.flush();
  err_.flush();
  out_.rdbuf(oldOut_);
  err_.rdbuf(oldErr_);
  in_.rdbuf(oldIn_);
}
