#include "list/data_reader.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/messages.h"
#include "base/number_read.h"
#include "base/string_output.h"

namespace {
constexpr size_t kChunk = 64 << 10;
constexpr size_t kNone = std::string::npos;
constexpr size_t kTooLong = kNone - 1;
// Far above any name: a longer line is no field of a list, and is never held whole.
constexpr size_t kLongestLine = size_t{64} << 20;
}  // namespace

// Lets readInt32 walk the bytes while the reader keeps count of the lines it passes.
class DataReader::NumberSource {
 public:
  explicit NumberSource(DataReader& reader) : reader_(reader) {}
  int peek() const {
    if (reader_.pos_ == reader_.end_ && !reader_.refill()) return -1;
    return static_cast<unsigned char>(reader_.buffer_[reader_.pos_]);
  }
  void bump() {
    const char c = reader_.buffer_[reader_.pos_];
    if (c == '\n') ++reader_.line_;
    if (!isWhiteSpace(c)) tookText_ = true;
    ++reader_.pos_;
  }
  // True when the number's line held nothing before the end of the file: white space only.
  bool metTheEnd() const { return !tookText_ && peek() < 0; }

 private:
  static bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }

  DataReader& reader_;
  bool tookText_ = false;
};

DataReader::DataReader(std::istream& in) : in_(in), buffer_(kChunk) {}

bool DataReader::refill() {
  if (atEnd_) return false;
  // Keep the unread bytes, at the front; grow only for a line longer than the buffer. The
  // bytes read before them are the fields', and go into the fingerprint now.
  fingerprint_.add(buffer_.data() + fingerprinted_, pos_ - fingerprinted_);
  fingerprinted_ = 0;
  if (pos_ > 0) droppedEndsLine_ = buffer_[pos_ - 1] == '\n';
  dropped_ += pos_;
  const size_t unread = end_ - pos_;
  std::memmove(buffer_.data(), buffer_.data() + pos_, unread);
  pos_ = 0;
  end_ = unread;
  if (buffer_.size() - end_ < kChunk / 2) buffer_.resize(buffer_.size() * 2);
  in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
  const size_t got = static_cast<size_t>(in_.gcount());
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += got;
  lastByteWasNewline_ = buffer_[end_ - 1] == '\n';
  return true;
}

size_t DataReader::findLineEnd() {
  size_t searched = 0;  // bytes from pos_ known to hold no line end
  for (;;) {
    const char* from = buffer_.data() + pos_ + searched;
    const void* newline = std::memchr(from, '\n', end_ - pos_ - searched);
    const size_t length =
        newline != nullptr
            ? static_cast<size_t>(static_cast<const char*>(newline) - (buffer_.data() + pos_))
            : end_ - pos_;
    if (length > kLongestLine) {
      if (ok()) {
        failure_ =
            messages::tr("line {1}: the line is longer than 64 MiB", {std::to_string(line_)});
      }
      return kTooLong;
    }
    if (newline != nullptr) return length;
    searched = length;
    if (!refill()) return kNone;
  }
}

std::string_view DataReader::readText(const char* what) {
  if (!ok()) return std::string_view();
  if (pos_ == end_ && !refill()) {
    fail(what, true);
    return std::string_view();
  }
  textLine_ = line_;
  const size_t lineEnd = findLineEnd();
  if (lineEnd == kTooLong) return std::string_view();
  const char* begin = buffer_.data() + pos_;
  size_t length = lineEnd != kNone ? lineEnd : end_ - pos_;
  pos_ += lineEnd != kNone ? length + 1 : length;
  if (lineEnd != kNone) ++line_;
  // CRs before the line end belong to it: a field can never end in one, or its next save
  // would not read back the same.
  while (length > 0 && begin[length - 1] == '\r') --length;
  return std::string_view(begin, length);
}

int32_t DataReader::readNumber(const char* what) {
  if (!ok()) return 0;
  int32_t value = 0;
  if (readPlainNumber(value)) return value;
  NumberSource source(*this);
  if (!readInt32(source, value)) {
    // Digits that run to the end of the file are still text on their own line.
    fail(what, source.metTheEnd());
    return 0;
  }
  numberLine_ = line_;
  keepAfterNumber();
  skipRestOfLine();
  return value;
}

bool DataReader::readPlainNumber(int32_t& value) {
  // Up to nine digits cannot leave the 32 bits; a tenth, a sign, a blank or a remark takes the
  // general read.
  constexpr size_t kDigits = 9;
  const char* at = buffer_.data() + pos_;
  const size_t available = end_ - pos_;
  int32_t number = 0;
  for (size_t i = 0; i < available && i <= kDigits; ++i) {
    const char c = at[i];
    // The line end, LF or CR LF, as the file's platform writes it.
    const size_t lineEnd = c == '\n'                                             ? 1
                           : c == '\r' && i + 1 < available && at[i + 1] == '\n' ? 2
                                                                                 : 0;
    if (lineEnd != 0 && i > 0) {
      value = number;
      numberLine_ = line_++;
      afterNumber_.clear();
      pos_ += i + lineEnd;
      return true;
    }
    if (i == kDigits || c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return false;
}

ListBytes DataReader::bytesSoFar() {
  fingerprint_.add(buffer_.data() + fingerprinted_, pos_ - fingerprinted_);
  fingerprinted_ = pos_;
  ListBytes bytes;
  bytes.fingerprint = fingerprint_;
  bytes.size = dropped_ + pos_;
  bytes.endsLine = pos_ == 0 ? droppedEndsLine_ : buffer_[pos_ - 1] == '\n';
  bytes.lastLine = bytes.endsLine ? line_ - 1 : line_;
  return bytes;
}

void DataReader::skipToEnd() {
  do {
    pos_ = end_;
  } while (refill());
}

void DataReader::keepAfterNumber() {
  afterNumber_.clear();
  const size_t lineEnd = findLineEnd();
  if (lineEnd == kTooLong) return;
  const size_t end = lineEnd == kNone ? end_ : pos_ + lineEnd;
  size_t from = pos_, to = end;
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
  };
  while (from < to && blank(buffer_[from])) ++from;
  while (to > from && blank(buffer_[to - 1])) --to;
  afterNumber_.assign(buffer_.data() + from, to - from);
}

void DataReader::skipRestOfLine() {
  const size_t lineEnd = findLineEnd();
  if (lineEnd == kTooLong) return;
  if (lineEnd == kNone) {
    pos_ = end_;
    return;
  }
  pos_ += lineEnd + 1;
  ++line_;
}

void DataReader::fail(const char* what, bool atEnd) {
  // At the end the report names the line after the last one; otherwise the read stopped on the
  // line where the text it could not take stands.
  const bool unfinishedLastLine = atEnd && !lastByteWasNewline_;
  const std::string line = std::to_string(line_ + (unfinishedLastLine ? 1 : 0));
  failure_ = atEnd ? messages::tr("line {1}: expected {2}, found the end of the file",
                                  {line, messages::tr(what)})
                   : messages::tr("line {1}: expected {2}", {line, messages::tr(what)});
}
