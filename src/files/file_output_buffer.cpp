/*
 * Gathers stream output in a block of memory and writes it to a descriptor when the block is full
 * or the stream is flushed. Both ways lead through drain(), which shows the pending bytes to
 * writing() before they go out.
 */
#include "files/file_output_buffer.h"

#include <cstring>

#include "files/file_io.h"

FileOutputBuffer::FileOutputBuffer(int fd, size_t size) : fd_(fd), space_(size) {
  setp(space_.data(), space_.data() + space_.size());
}

void FileOutputBuffer::writing(const char*, size_t) {}

std::streamsize FileOutputBuffer::xsputn(const char* data, std::streamsize size) {
  // A list is written a name at a time: the run that fits is copied at once.
  if (size <= epptr() - pptr()) {
    std::memcpy(pptr(), data, static_cast<size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  // The base version fills the space piece by piece and calls overflow() whenever it is full.
  return std::streambuf::xsputn(data, size);
}

FileOutputBuffer::int_type FileOutputBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // Called with eof, there is no character to store, and the call is only a flush.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FileOutputBuffer::sync() { return drain() ? 0 : -1; }

bool FileOutputBuffer::drain() {
  if (failed_) return false;
  const size_t pending = static_cast<size_t>(pptr() - pbase());
  writing(pbase(), pending);
  failed_ = fd_ < 0 || !file_io::writeAll(fd_, pbase(), pending);
  // The space is emptied even when the write failed; failed_ then makes every later drain() fail.
  setp(space_.data(), space_.data() + space_.size());
  if (syncAsWritten_ && !failed_) sync_.wrote(fd_, pending);
  return !failed_;
}
