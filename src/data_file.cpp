#include "data_file.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <system_error>
#include <vector>

#include "school.h"

namespace {

constexpr size_t kChunk = 64 << 10;

// Takes the fingerprint of the rest of `in`, a piece at a time, so the file is never held whole
// beside the school that is being saved. False when it cannot be read.
bool fingerprintOf(std::istream& in, Fingerprint& found) {
  std::vector<char> chunk(kChunk);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    found.add(chunk.data(), static_cast<size_t>(in.gcount()));
  }
  return !in.bad();
}

}  // namespace

DataFileNow lookAtDataFile(const std::string& path, const Fingerprint& loaded) {
  DataFileNow now;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return now;  // kGone
  std::ifstream in(path, std::ios::binary);
  Fingerprint found;
  if (!in.is_open() || !fingerprintOf(in, found)) {
    now.state = DataFileNow::State::kUnreadable;
    return now;
  }
  if (found == loaded) {
    now.state = DataFileNow::State::kAsLoaded;
    return now;
  }
  // Changed: read again, from the start, into a school. This is rare, and the file need not
  // be held meanwhile.
  in.clear();
  in.seekg(0);
  now.school = School::read(in, now.failure);
  if (in.bad()) {
    now.state = DataFileNow::State::kUnreadable;
    now.school.reset();
    return now;
  }
  now.state = now.school != nullptr ? DataFileNow::State::kChanged : DataFileNow::State::kMalformed;
  return now;
}
