#include "files/file_input.h"

#include <cstring>

#include "files/file_io.h"

FileInput::Buffer::int_type FileInput::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const long long got = file_io::readSome(fd_, space_.data(), space_.size());
  if (got < 0) fail();
  if (got == 0) return traits_type::eof();
  setg(space_.data(), space_.data(), space_.data() + got);
  return traits_type::to_int_type(*gptr());
}

// Large reads go straight from the file to the reader's own buffer.
std::streamsize FileInput::Buffer::xsgetn(char* data, std::streamsize size) {
  std::streamsize done = 0;
  const std::streamsize buffered = egptr() - gptr();
  if (buffered > 0) {
    done = buffered < size ? buffered : size;
    std::memcpy(data, gptr(), static_cast<size_t>(done));
    gbump(static_cast<int>(done));
  }
  while (done < size) {
    const long long got = file_io::readSome(fd_, data + done, static_cast<size_t>(size - done));
    if (got < 0) fail();
    if (got == 0) break;
    done += got;
  }
  return done;
}

void FileInput::Buffer::fail() {
  failed_ = true;
  // The stream that reads through this buffer takes any exception as its bad state.
  throw ReadFailure();
}

FileInput::FileInput(int fd) try : std
  ::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }
catch (...) {
  file_io::closeQuietly(fd);  // the descriptor is this input's, even when it cannot be made
}

FileInput::~FileInput() {
  file_io::closeQuietly(buffer_.fd());  // only read from: nothing to lose
}

bool FileInput::rewind() {
  buffer_.clear();
  clear();
  return file_io::seekStart(buffer_.fd());
}
