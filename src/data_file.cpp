#include "data_file.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <system_error>

#include "data_reader.h"
#include "school.h"

namespace {

DataFileNow inState(DataFileNow::State state) {
  DataFileNow now;
  now.state = state;
  return now;
}

}  // namespace

DataFileNow lookAtDataFile(const std::string& path, const Fingerprint& loaded) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return inState(DataFileNow::State::kGone);
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return inState(DataFileNow::State::kUnreadable);
  // Only the fingerprint is taken, a buffer at a time: the file is never held whole beside the
  // school that is being saved.
  DataReader whole(in);
  whole.skipToEnd();
  if (in.bad()) return inState(DataFileNow::State::kUnreadable);
  if (whole.fingerprint() == loaded) return inState(DataFileNow::State::kAsLoaded);
  // Changed: read again, from the start, into a school. This is rare, and the file need not
  // be held meanwhile.
  in.clear();
  in.seekg(0);
  DataFileNow now;
  now.school = School::read(in, now.failure);
  if (in.bad()) return inState(DataFileNow::State::kUnreadable);
  now.state = now.school != nullptr ? DataFileNow::State::kChanged : DataFileNow::State::kMalformed;
  return now;
}
