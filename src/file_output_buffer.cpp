/*
 * Gathers a stream's output in a fixed space and sends it to a descriptor when the space fills or
 * the stream is flushed; both ways go through drain(). Once a drain has failed, later ones fail
 * without writing.
 */
#include "file_output_buffer.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

FileOutputBuffer::FileOutputBuffer(int fd, size_t size) : fd_(fd), space_(size) {
  setp(space_.data(), space_.data() + space_.size());
}

#ifdef _WIN32

bool FileOutputBuffer::writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const unsigned piece = size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size);
    const int written = _write(fd, data, piece);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

#else

bool FileOutputBuffer::writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // A write may take fewer bytes than asked: if 60 of 100 go out, the next turn sends the other
    // 40.
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

#endif

void FileOutputBuffer::writing(const char*, size_t) {}

FileOutputBuffer::int_type FileOutputBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // The drain has just emptied the space, so c has room; an eof here carries no character to
  // store.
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
  // A negative descriptor fails even with nothing pending.
  failed_ = fd_ < 0 || !writeAll(fd_, pbase(), pending);
  setp(space_.data(), space_.data() + space_.size());
  return !failed_;
}
