#include "files/data_folder.h"

#include <random>

namespace {

constexpr size_t kRandomLength = 6;
constexpr char kRandomLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

// Hidden, named after the data file, and marked as this program's, so that no name a person or
// an editor gives a file passes for one.
std::string DataFolder::temporaryPrefix(const std::string& name) {
  return "." + name + ".courses-save-";
}

std::string DataFolder::temporaryName(const std::string& name) {
  static std::random_device random;
  std::string part = temporaryPrefix(name);
  for (size_t i = 0; i < kRandomLength; ++i) part += kRandomLetters[random() % 62];
  return part;
}

bool DataFolder::isTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  return name.find_first_not_of(kRandomLetters, prefix.size()) == std::string::npos;
}
