/*
 * Answers with the path's own bytes throughout, so keys and shown paths need no conversion.
 */
#include <system_error>

#include "files/native_path.h"

std::filesystem::path spelledPath(const std::filesystem::path& path) { return path; }
std::string shownPath(const std::filesystem::path& path) { return path.native(); }
std::string pathKey(const std::filesystem::path& path) { return path.native(); }
std::filesystem::path pathFromKey(const std::string& key) { return key; }

std::vector<std::filesystem::path> systemCommandLine() { return {}; }

std::filesystem::path commandLinePath(const std::vector<std::string>& words, size_t index) {
  return words[index];
}

std::filesystem::path installedSample(const char* name) {
  // Two steps up from the program file: /usr/bin/x gives /usr/share/courses/examples/name.
  return programPath().parent_path().parent_path() / "share" / "courses" / "examples" / name;
}

std::filesystem::path programPath() {
  std::error_code error;
  // The error_code overload keeps a missing /proc from throwing; the result is then empty.
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}
