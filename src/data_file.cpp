#include "data_file.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <streambuf>
#include <system_error>

#include "school.h"

namespace {

constexpr size_t kChunk = 1 << 20;

// Reads a string's bytes as a stream, without a copy of them.
class BytesBuffer : public std::streambuf {
 public:
  explicit BytesBuffer(std::string& bytes) {
    setg(bytes.data(), bytes.data(), bytes.data() + bytes.size());
  }
};

// All of the file's bytes; false when it cannot be read.
bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (!error) bytes.reserve(static_cast<size_t>(size));
  std::string chunk(kChunk, '\0');
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    bytes.append(chunk.data(), static_cast<size_t>(in.gcount()));
  }
  return !in.bad();
}

}  // namespace

DataFileNow lookAtDataFile(const std::string& path, const Fingerprint& loaded) {
  DataFileNow now;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return now;  // kGone
  std::string bytes;
  if (!readWhole(path, bytes)) {
    now.state = DataFileNow::State::kUnreadable;
    return now;
  }
  Fingerprint found;
  found.add(bytes.data(), bytes.size());
  if (found == loaded) {
    now.state = DataFileNow::State::kAsLoaded;
    return now;
  }
  BytesBuffer buffer(bytes);
  std::istream in(&buffer);
  now.school = School::read(in, now.failure);
  now.state = now.school != nullptr ? DataFileNow::State::kChanged : DataFileNow::State::kMalformed;
  return now;
}
