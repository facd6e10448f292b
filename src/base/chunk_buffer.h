// ChunkBuffer is an output stream buffer that collects what is written in a space of its own
// and hands it on a space at a time (a piece larger than the space at once) to take(), so that
// whatever takes the bytes is called once for many small writes. What takes them is the
// subclass's: a string, a sum. A take() that throws (a lack of memory) is what the stream on it
// takes for its bad state.
#ifndef COURSES_BASE_CHUNK_BUFFER_H_
#define COURSES_BASE_CHUNK_BUFFER_H_

#include <cstddef>
#include <cstring>
#include <streambuf>

class ChunkBuffer : public std::streambuf {
 public:
  ChunkBuffer(const ChunkBuffer&) = delete;
  ChunkBuffer& operator=(const ChunkBuffer&) = delete;

  // Hands on what the space holds.
  void drain() {
    take(pbase(), static_cast<size_t>(pptr() - pbase()));
    setp(space_, space_ + sizeof space_);
  }

 protected:
  ChunkBuffer() { setp(space_, space_ + sizeof space_); }

  // The next `size` bytes written.
  virtual void take(const char* data, size_t size) = 0;

  int_type overflow(int_type c) override {
    drain();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (size > epptr() - pptr()) {
      drain();
      if (size >= static_cast<std::streamsize>(sizeof space_)) {
        take(data, static_cast<size_t>(size));
        return size;
      }
    }
    std::memcpy(pptr(), data, static_cast<size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  int sync() override {
    drain();
    return 0;
  }

 private:
  char space_[16 << 10];
};

#endif  // COURSES_BASE_CHUNK_BUFFER_H_
