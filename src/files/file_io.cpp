#include "files/file_io.h"

#include <vector>

namespace file_io {

bool readRest(int fd, std::string& bytes, size_t expected) {
  bytes.clear();
  bytes.reserve(expected);
  std::vector<char> chunk(64 << 10);
  long long got;
  while ((got = readSome(fd, chunk.data(), chunk.size())) > 0) {
    bytes.append(chunk.data(), static_cast<size_t>(got));
  }
  return got == 0;
}

}  // namespace file_io
