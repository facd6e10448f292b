#include "data_folder.h"

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace {

std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The prefix of the temporary files beside the data file: hidden, named after it, and marked
// as this program's, so that no name a person or an editor gives a file passes for one.
std::string temporaryPrefix(const std::string& name) { return "." + name + ".courses-save-"; }

constexpr size_t kRandomLength = 6;
constexpr char kRandomLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string randomPart() {
  static std::random_device random;
  std::string part;
  for (size_t i = 0; i < kRandomLength; ++i) part += kRandomLetters[random() % 62];
  return part;
}

// True for a name that createTemporary() gives: the prefix and six letters or digits.
bool isTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  return name.find_first_not_of(kRandomLetters, prefix.size()) == std::string::npos;
}

// The full path of `folder`/`name`, for messages and backup names; as given when it cannot be
// made absolute.
std::string fullPathOf(const std::string& folder, const std::string& name) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::weakly_canonical(folder, error);
  if (error) return folder + "/" + name;
  return (full / name).string();
}

}  // namespace

#ifdef _WIN32

namespace {

// The file that `path` names now, with every link on the way followed, so that a link survives.
std::string resolveTarget(const std::string& path) {
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  char resolved[MAX_PATH];
  const DWORD length = GetFinalPathNameByHandleA(file, resolved, MAX_PATH, FILE_NAME_NORMALIZED);
  CloseHandle(file);
  if (length == 0 || length >= MAX_PATH) return path;
  return std::string(resolved, length);
}

}  // namespace

// Windows has no descriptor of a folder to work relative to: the folder is held by its path,
// and a file's identity is not compared (its links are a rarity there).
DataFolder::DataFolder(const std::string& path) {
  const std::string target = resolveTarget(path);
  folderPath_ = directoryOf(target);
  name_ = baseNameOf(target);
  filePath_ = fullPathOf(folderPath_, name_);
}

DataFolder::~DataFolder() = default;

DataFolder::Open DataFolder::openFile(bool write, int& fd, FileFacts& facts) const {
  const std::string path = folderPath_ + "\\" + name_;
  std::error_code error;
  const auto type = std::filesystem::symlink_status(path, error).type();
  if (type == std::filesystem::file_type::not_found) return Open::kMissing;
  if (type != std::filesystem::file_type::regular) return Open::kNotAFile;
  const int flags = (write ? _O_RDWR : _O_RDONLY) | _O_BINARY;
  if (_sopen_s(&fd, path.c_str(), flags, _SH_DENYNO, 0) != 0) return Open::kDenied;
  struct _stat64 info;
  if (_fstat64(fd, &info) == 0) {
    facts.mode = static_cast<uint32_t>(info.st_mode & 0777);
    facts.links = static_cast<uint64_t>(info.st_nlink);
  }
  return Open::kOpened;
}

bool DataFolder::holds(const FileFacts&) const {
  std::error_code error;
  return std::filesystem::is_regular_file(folderPath_ + "\\" + name_, error);
}

bool DataFolder::isEmptyName() const {
  std::error_code error;
  return std::filesystem::symlink_status(folderPath_ + "\\" + name_, error).type() ==
         std::filesystem::file_type::not_found;
}

// In text mode: the platform's line ends.
int DataFolder::createTemporary(std::string& name) const {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporaryPrefix(name_) + randomPart();
    int fd = -1;
    const std::string path = folderPath_ + "\\" + name;
    if (_sopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_TEXT, _SH_DENYRW,
                 _S_IREAD | _S_IWRITE) == 0) {
      return fd;
    }
    if (errno != EEXIST) break;
  }
  name.clear();
  return -1;
}

bool DataFolder::replaceWith(const std::string& name) const {
  return MoveFileExA((folderPath_ + "\\" + name).c_str(), (folderPath_ + "\\" + name_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void DataFolder::removeTemporary(const std::string& name) const {
  (void)std::remove((folderPath_ + "\\" + name).c_str());
}

void DataFolder::removeLeftovers() const {
  namespace fs = std::filesystem;
  const std::string prefix = temporaryPrefix(name_);
  std::error_code error;
  for (fs::directory_iterator entry(folderPath_, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::error_code ignored;
    if (isTemporaryName(name, prefix) &&
        fs::symlink_status(entry->path(), ignored).type() == fs::file_type::regular) {
      fs::remove(entry->path(), ignored);  // one that cannot be removed stays
    }
  }
}

#else

namespace {

FileFacts factsOf(const struct stat& info) {
  FileFacts facts;
  facts.device = static_cast<uint64_t>(info.st_dev);
  facts.inode = static_cast<uint64_t>(info.st_ino);
  facts.owner = info.st_uid;
  facts.group = info.st_gid;
  facts.mode = info.st_mode & 07777;
  facts.links = static_cast<uint64_t>(info.st_nlink);
  return facts;
}

}  // namespace

DataFolder::DataFolder(const std::string& path) {
  // A link that is there now is the user's own way to the list: its target is the data file.
  std::string target = path;
  struct stat info;
  char resolved[PATH_MAX];
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
      ::realpath(path.c_str(), resolved) != nullptr) {
    target = resolved;
  }
  folderPath_ = directoryOf(target);
  name_ = baseNameOf(target);
  filePath_ = fullPathOf(folderPath_, name_);
  folder_ = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  readable_ = folder_ >= 0;
  // A folder that this user may enter and write but not list still holds the list.
  if (folder_ < 0) folder_ = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

DataFolder::~DataFolder() {
  if (folder_ >= 0) (void)::close(folder_);  // only read from: nothing to lose
}

DataFolder::Open DataFolder::openFile(bool write, int& fd, FileFacts& facts) const {
  const int flags = (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  fd = ::openat(folder_, name_.c_str(), flags);
  if (fd < 0) {
    if (errno == ENOENT) return Open::kMissing;
    if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == ENODEV) {
      return Open::kNotAFile;
    }
    return Open::kDenied;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    (void)::close(fd);
    fd = -1;
    return Open::kNotAFile;
  }
  // The flag kept a FIFO from holding the open; a regular file's reads and writes ignore it.
  facts = factsOf(info);
  return Open::kOpened;
}

bool DataFolder::holds(const FileFacts& facts) const {
  struct stat info;
  return ::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_dev) == facts.device &&
         static_cast<uint64_t>(info.st_ino) == facts.inode;
}

bool DataFolder::isEmptyName() const {
  struct stat info;
  return ::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

int DataFolder::createTemporary(std::string& name) const {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporaryPrefix(name_) + randomPart();
    const int fd =
        ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  name.clear();
  errno = error;
  return -1;
}

bool DataFolder::replaceWith(const std::string& name) const {
  if (::renameat(folder_, name.c_str(), folder_, name_.c_str()) != 0) return false;
  // Make the rename itself durable. The new bytes are in place whatever this answers, and some
  // folders cannot be synced (a file system without it, a folder this user may not list).
  const int folder = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    (void)::close(folder);
  }
  return true;
}

void DataFolder::removeTemporary(const std::string& name) const {
  (void)::unlinkat(folder_, name.c_str(), 0);
}

void DataFolder::removeLeftovers() const {
  if (!readable_) return;  // a folder that may not be listed keeps what it holds
  const int listing = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    (void)::close(listing);
    return;
  }
  const std::string prefix = temporaryPrefix(name_);
  while (const dirent* entry = ::readdir(entries)) {
    if (!isTemporaryName(entry->d_name, prefix)) continue;
    struct stat info;
    // Another keeper's file of the same shape is theirs; a link is nobody's leftover.
    if (::fstatat(folder_, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
      (void)::unlinkat(folder_, entry->d_name, 0);  // one that cannot be removed stays
    }
  }
  (void)::closedir(entries);
}

#endif
