#include "backup_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// The longest backup name: well inside any file system's limit on a name.
constexpr size_t kLongestName = 200;

// The whole path in one name: each byte that may not stand in a name, and the escape itself,
// as %XX, so that two paths never give one name; a long path keeps its end behind a hash of
// all of it.
std::string nameOf(const std::string& filePath) {
  std::string name;
  for (const char c : filePath) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::strchr("%/\\:?*<>|\"", c) != nullptr) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      name += escaped;
    } else {
      name += c;
    }
  }
  if (name.size() <= kLongestName) return name;
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
  for (const char c : filePath) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  char prefix[18];
  std::snprintf(prefix, sizeof prefix, "%016llx-", static_cast<unsigned long long>(hash));
  return prefix + name.substr(name.size() - (kLongestName - 17));
}

#ifdef _WIN32

std::string folderPath() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local != nullptr && *local != '\0') return std::string(local) + "\\courses";
  return (std::filesystem::temp_directory_path() / "courses").string();
}

#else

std::string folderPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/courses";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/courses";
  return (std::filesystem::temp_directory_path() / ("courses-" + std::to_string(::geteuid())))
      .string();
}

// Makes each missing folder on the way to `path` as this user's alone.
void makePrivateFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) == 0) (void)::chmod(part.c_str(), 0700);  // whatever the umask
    if (slash == std::string::npos) return;
  }
}

#endif

}  // namespace

std::string BackupFolder::pathFor(const std::string& filePath) {
  return (std::filesystem::path(folderPath()) / nameOf(filePath)).string();
}

#ifdef _WIN32

BackupFolder::~BackupFolder() = default;

bool BackupFolder::open(std::string&) {
  path_ = folderPath();
  std::error_code error;
  std::filesystem::create_directories(path_, error);
  return std::filesystem::is_directory(path_, error);
}

bool BackupFolder::openExisting() {
  std::error_code error;
  return std::filesystem::is_directory(folderPath(), error);
}

int BackupFolder::create(const std::string& filePath) {
  const std::string path = pathFor(filePath);
  (void)std::remove(path.c_str());
  int fd = -1;
  return _sopen_s(&fd, path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYWR,
                  _S_IREAD | _S_IWRITE) == 0
             ? fd
             : -1;
}

void BackupFolder::remove(const std::string& filePath) {
  (void)std::remove(pathFor(filePath).c_str());
}

#else

BackupFolder::~BackupFolder() {
  if (folder_ >= 0) (void)::close(folder_);  // synced where it mattered
}

bool BackupFolder::open(std::string& why) {
  makePrivateFolders(folderPath());
  return openChecked(why);
}

bool BackupFolder::openExisting() {
  std::string why;
  return openChecked(why);
}

bool BackupFolder::openChecked(std::string& why) {
  path_ = folderPath();
  folder_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_ < 0) {
    struct stat found;
    const bool there = ::lstat(path_.c_str(), &found) == 0;
    why = path_ + (!there                    ? " cannot be made"
                   : S_ISLNK(found.st_mode)  ? " is a symbolic link"
                   : !S_ISDIR(found.st_mode) ? " is not a folder"
                                             : " cannot be opened");
    return false;
  }
  struct stat info;
  if (::fstat(folder_, &info) != 0 || info.st_uid != ::geteuid()) {
    why = path_ + " belongs to another user";
  } else if ((info.st_mode & 022) != 0) {
    why = path_ + " may be written by other users";
  } else {
    return true;
  }
  (void)::close(folder_);
  folder_ = -1;
  return false;
}

int BackupFolder::create(const std::string& filePath) {
  if (folder_ < 0) return -1;
  // The folder is this user's alone, so whatever stands at the name is an earlier backup.
  const std::string name = nameOf(filePath);
  (void)::unlinkat(folder_, name.c_str(), 0);
  const int fd =
      ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) (void)::fsync(folder_);  // the new name, before the file is relied on
  return fd;
}

void BackupFolder::remove(const std::string& filePath) {
  if (folder_ >= 0) (void)::unlinkat(folder_, nameOf(filePath).c_str(), 0);
}

#endif
