// Any bytes as the data file. Either they load, and then saving, loading the saved bytes and
// saving again gives the same bytes as the first save; or they do not, and the reader says
// which line it could not read. Never a crash, a hang or an allocation driven by a count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "data_reader.h"
#include "school.h"

namespace {

// The saved form of `bytes`, or false when they do not load.
bool loadAndSave(const std::string& bytes, std::string& saved, std::string& failure) {
  std::istringstream in(bytes);
  DataReader reader(in);
  auto school = std::make_unique<School>(reader);
  failure = reader.failure();
  if (!reader.ok()) return false;
  std::ostringstream out;
  school->write(out);
  saved = out.str();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string first, failure;
  if (!loadAndSave(bytes, first, failure)) {
    if (failure.compare(0, 5, "line ") != 0) std::abort();
    return 0;
  }
  std::string second;
  if (!loadAndSave(first, second, failure) || second != first) std::abort();
  return 0;
}
