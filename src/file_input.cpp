/*
 * Reads a file descriptor as a std::istream. Small reads come out of a buffer that underflow()
 * refills; block reads empty that buffer first, then fill the caller's memory directly. A failed
 * read ends the input just as the end of the file does.
 */
#include "file_input.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Up to `size` bytes from `fd`: 0 at the end, -1 when reading failed.
long long readSome(int fd, char* data, size_t size) {
#ifdef _WIN32
  // _read returns an int, so one call asks for at most 1 GiB; xsgetn() loops for the rest.
  return _read(fd, data, static_cast<unsigned>(size > (1u << 30) ? 1u << 30 : size));
#else
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    if (got >= 0 || errno != EINTR) return got;
  }
#endif
}

}  // namespace

FileInput::Buffer::int_type FileInput::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const long long got = readSome(fd_, space_.data(), space_.size());
  if (got <= 0) return traits_type::eof();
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
    const long long got = readSome(fd_, data + done, static_cast<size_t>(size - done));
    if (got <= 0) break;
    done += got;
  }
  return done;
}

// The base is built before buffer_, so it starts without one; rdbuf() then attaches it and clears
// the bad state.
FileInput::FileInput(int fd) : std::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

FileInput::~FileInput() {
#ifdef _WIN32
  (void)_close(buffer_.fd());
#else
  (void)::close(buffer_.fd());  // only read from: nothing to lose
#endif
}

bool FileInput::rewind() {
  buffer_.clear();
  // Without this, a stream that had reached its end would refuse every later read.
  clear();
#ifdef _WIN32
  return _lseeki64(buffer_.fd(), 0, SEEK_SET) == 0;
#else
  return ::lseek(buffer_.fd(), 0, SEEK_SET) == 0;
#endif
}
