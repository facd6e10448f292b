/*
 * Walks the bytes with one position that the reads share, and a line count that rises whenever the
 * position passes a '\n'. readText takes a line as it stands; readNumber lets readInt32 pull bytes
 * through NumberSource, then drops the rest of the line, so the next read starts on a fresh line.
 * The first failed read fills failure_, which is also the flag that stops later reads.
 */
#include "data_reader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "number_read.h"

// Lets readInt32 walk the bytes while the reader keeps count of the lines it passes.
class DataReader::NumberSource {
 public:
  explicit NumberSource(DataReader& reader) : reader_(reader) {}
  int peek() const {
    if (reader_.pos_ == reader_.bytes_.size()) return -1;
    // Unsigned, so that a byte 0xFF gives 255 and is not taken for the end, -1.
    return static_cast<unsigned char>(reader_.bytes_[reader_.pos_]);
  }
  // Needs a byte at pos_: readInt32 bumps only what peek() has just shown it.
  void bump() {
    if (reader_.bytes_[reader_.pos_] == '\n') ++reader_.line_;
    ++reader_.pos_;
  }

 private:
  DataReader& reader_;
};

DataReader::DataReader(std::string bytes) : bytes_(std::move(bytes)) {}

bool DataReader::readFile(const std::string& path, std::string& bytes) {
  // Only a regular file has a size to trust: a folder of that name is no data file.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  // Binary, so that the size counts the same bytes that read() delivers; the CR of a CR LF stays
  // in and readText drops it.
  std::ifstream in(path, std::ios::binary);
  if (!in.seekg(0, std::ios::end)) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0, std::ios::beg)) return false;
  bytes.resize(static_cast<size_t>(size));
  in.read(bytes.data(), size);
  return in.gcount() == size;
}

std::string DataReader::readText(const char* what) {
  if (!ok()) return std::string();
  if (pos_ == bytes_.size()) {
    fail(what);
    return std::string();
  }
  const char* begin = bytes_.data() + pos_;
  const size_t left = bytes_.size() - pos_;
  const char* newline = static_cast<const char*>(std::memchr(begin, '\n', left));
  size_t length = newline != nullptr ? static_cast<size_t>(newline - begin) : left;
  pos_ += newline != nullptr ? length + 1 : length;
  if (newline != nullptr) ++line_;
  if (length > 0 && begin[length - 1] == '\r') --length;
  return std::string(begin, length);
}

int32_t DataReader::readNumber(const char* what) {
  if (!ok()) return 0;
  NumberSource source(*this);
  int32_t value = 0;
  if (!readInt32(source, value)) {
    fail(what);
    return 0;
  }
  skipRestOfLine();
  return value;
}

void DataReader::skipRestOfLine() {
  const char* begin = bytes_.data() + pos_;
  const void* newline = std::memchr(begin, '\n', bytes_.size() - pos_);
  if (newline == nullptr) {
    pos_ = bytes_.size();
    return;
  }
  pos_ += static_cast<const char*>(newline) - begin + 1;
  ++line_;
}

void DataReader::fail(const char* what) {
  const bool atEnd = pos_ == bytes_.size();
  // At the end the report names the line after the last one.
  const bool unfinishedLastLine = atEnd && !bytes_.empty() && bytes_.back() != '\n';
  std::ostringstream report;
  // Once "a\nb" is read to its end, line_ is 2 and the report says 3; after "a\nb\n" line_ is
  // already 3.
  report << "line " << line_ + (unfinishedLastLine ? 1 : 0) << ": expected " << what;
  if (atEnd) report << ", found the end of the file";
  failure_ = report.str();
}
