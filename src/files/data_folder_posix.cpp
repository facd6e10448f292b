#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>

#include "files/data_folder.h"

namespace {

struct CloseFolder {
  void operator()(DIR* dir) const { (void)::closedir(dir); }
};

FileFacts factsOf(const struct stat& info) {
  FileFacts facts;
  facts.device = static_cast<uint64_t>(info.st_dev);
  facts.inode = static_cast<uint64_t>(info.st_ino);
  facts.owner = info.st_uid;
  facts.group = info.st_gid;
  facts.mode = info.st_mode & 07777;
  facts.links = static_cast<uint64_t>(info.st_nlink);
  facts.size = static_cast<uint64_t>(info.st_size);
  facts.modified = static_cast<int64_t>(info.st_mtime);
  return facts;
}

// The full path of `folder`/`name`; as given when it cannot be made absolute (`whole` false).
std::filesystem::path fullPathOf(const std::filesystem::path& folder,
                                 const std::filesystem::path& name, bool& whole) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::weakly_canonical(folder, error);
  whole = !error || folder.is_absolute();
  return (error ? folder : full) / name;
}

// A path for the list `name` in the folder open at `fd` that no other folder's list has: the
// folder named by its device and inode, as no real folder is named; `given` where the system
// does not tell them (a folder that cannot be opened, whose list cannot be read or saved).
std::filesystem::path identityPathOf(int fd, const std::filesystem::path& name,
                                     const std::filesystem::path& given) {
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) return given;
  const std::string folder =
      "/.courses-folder-" + std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino);
  return std::filesystem::path(folder) / name;
}

// Gives the new file the old one's group and permission bits (a missing file's new one what
// any new file would get). False when this user cannot give it that group.
bool takeOldPermissions(int fd, const FileFacts* old) {
  if (old == nullptr) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd, 0666 & ~mask) == 0;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) return false;
  if (info.st_gid != old->group && ::fchown(fd, static_cast<uid_t>(-1), old->group) != 0) {
    return false;
  }
  return ::fchmod(fd, old->mode) == 0;
}

// Gives the new file made where a list was once the group and permission bits that list had,
// `was`: without that group (one this user is not in), its bits for this user alone.
bool takeEarlierPermissions(int fd, const FileFacts& was) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return false;
  const bool grouped =
      info.st_gid == was.group || ::fchown(fd, static_cast<uid_t>(-1), was.group) == 0;
  return ::fchmod(fd, grouped ? was.mode & 0777 : was.mode & 0700) == 0;
}

// The folder refused a new file: the file itself may still take its new bytes.
bool folderRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

DataFolder::DataFolder(const std::string& path) {
  // A link that is there now is the user's own way to the list: its target is the data file.
  std::filesystem::path target = path;
  struct stat info;
  char resolved[PATH_MAX];
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
      ::realpath(path.c_str(), resolved) != nullptr) {
    target = resolved;
  }
  folderPath_ = target.has_parent_path() ? target.parent_path() : ".";
  name_ = target.filename();
  bool whole = false;
  filePath_ = fullPathOf(folderPath_, name_, whole);
  folder_ = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  readable_ = folder_ >= 0;
  // A folder that this user may enter and write but not list still holds the list.
  if (folder_ < 0) folder_ = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  try {
    keyPath_ = whole ? filePath_ : identityPathOf(folder_, name_, filePath_);
  } catch (const std::bad_alloc&) {
    if (folder_ >= 0) (void)::close(folder_);  // no destructor runs for what a constructor made
    throw;
  }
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
         S_ISREG(info.st_mode) && factsOf(info).sameFile(facts);
}

bool DataFolder::isEmptyName() const {
  struct stat info;
  return ::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// A rename keeps the file's owner only where it is this user's, and its links only where it
// has one; and this user may replace only a file that this user may write.
bool DataFolder::swapKeeps(const FileFacts& facts) const {
  const bool writable = (facts.mode & S_IWUSR) != 0 || ::geteuid() == 0;
  return facts.owner == ::geteuid() && facts.links == 1 && writable;
}

DataFolder::Temporary DataFolder::createTemporary(const FileFacts* old, const FileFacts* was,
                                                  std::filesystem::path& name, int& fd) const {
  fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = temporaryName(name_.native());
    fd = ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const bool refused = folderRefused(errno);
    name.clear();
    return refused ? Temporary::kRefused : Temporary::kFailed;
  }
  if (old == nullptr && was != nullptr ? takeEarlierPermissions(fd, *was)
                                       : takeOldPermissions(fd, old)) {
    return Temporary::kMade;
  }
  // A group that only the file's owner can give it: the file keeps its own.
  (void)::close(fd);
  fd = -1;
  removeTemporary(name);
  name.clear();
  return Temporary::kRefused;
}

bool DataFolder::hasRoomFor(uint64_t bytes) const {
  // No file of that size may be written by this process at all.
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < bytes) {
    return false;
  }
  struct statvfs disk;
  if (folder_ < 0 || ::fstatvfs(folder_, &disk) != 0) return true;
  return static_cast<uint64_t>(disk.f_bavail) >= (bytes + disk.f_frsize - 1) / disk.f_frsize;
}

bool DataFolder::identity(uint64_t& device, uint64_t& index) const {
  struct stat info;
  if (folder_ < 0 || ::fstat(folder_, &info) != 0) return false;
  device = info.st_dev;
  index = info.st_ino;
  return true;
}

DataFolder::Swap DataFolder::replaceWith(std::filesystem::path& name, bool) const {
  if (::renameat(folder_, name.c_str(), folder_, name_.c_str()) != 0) return Swap::kFailed;
  // Make the rename itself durable. The new bytes are in place whatever this answers, and some
  // folders cannot be synced (a file system without it, a folder this user may not list).
  const int folder = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    (void)::close(folder);
  }
  return Swap::kDone;
}

void DataFolder::removeTemporary(const std::filesystem::path& name) const {
  (void)::unlinkat(folder_, name.c_str(), 0);
}

void DataFolder::removeLeftovers() const {
  if (!readable_) return;  // a folder that may not be listed keeps what it holds
  const int listing = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  // Closed however the listing ends: a lack of memory for a name leaves no folder open.
  const std::unique_ptr<DIR, CloseFolder> entries(::fdopendir(listing));
  if (entries == nullptr) {
    (void)::close(listing);
    return;
  }
  const std::string prefix = temporaryPrefix(name_.native());
  while (const dirent* entry = ::readdir(entries.get())) {
    if (!isTemporaryName(entry->d_name, prefix)) continue;
    struct stat info;
    // Another keeper's file of the same shape is theirs; a link is nobody's leftover.
    if (::fstatat(folder_, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
      (void)::unlinkat(folder_, entry->d_name, 0);  // one that cannot be removed stays
    }
  }
}
