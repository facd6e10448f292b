#include "files/file_io.h"

#include <algorithm>

namespace file_io {

bool readRest(int fd, std::string& bytes, size_t expected) {
  // Straight into the string: room for one byte more than expected, so that the read which
  // finds the end needs no more, grown when the file holds more after all.
  bytes.clear();
  bytes.resize(expected + 1);
  size_t size = 0;
  long long got;
  for (;;) {
    if (size == bytes.size()) bytes.resize(size + std::max<size_t>(size / 2, 64 << 10));
    got = readSome(fd, &bytes[size], bytes.size() - size);
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
  bytes.resize(size);
  return got == 0;
}

}  // namespace file_io
