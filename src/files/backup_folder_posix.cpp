/*
 * Opens the backup folder once, checks it and then works through the descriptor kept in folder_.
 * Both open(), which makes missing folders first, and openExisting() end in openChecked(), which
 * keeps the descriptor only when the folder passes. create() and remove() name files relative to
 * it, so a later rename of the folder does not redirect them.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/messages.h"
#include "files/backup_folder.h"

namespace {

// Makes each missing folder on the way to `path` as this user's alone.
void makePrivateFolders(const std::string& path) {
  // Starting at index 1 skips the root: "/a/b" gives "/a", then the whole path when no slash is
  // left.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // mkdir fails on a folder that exists, so only folders made here have their mode changed.
    if (::mkdir(part.c_str(), 0700) == 0) (void)::chmod(part.c_str(), 0700);  // whatever the umask
    if (slash == std::string::npos) return;
  }
}

}  // namespace

std::filesystem::path BackupFolder::location() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/courses";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/courses";
  return std::filesystem::temp_directory_path() / ("courses-" + std::to_string(::geteuid()));
}

BackupFolder::~BackupFolder() {
  if (folder_ >= 0) (void)::close(folder_);  // synced where it mattered
}

bool BackupFolder::open(std::string& why) {
  makePrivateFolders(location());
  return openChecked(why);
}

bool BackupFolder::openChecked(std::string& why) {
  path_ = location();
  // O_NOFOLLOW refuses a link at the last name only; links earlier in the path are followed.
  folder_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_ < 0) {
    struct stat found;
    const bool there = ::lstat(path_.c_str(), &found) == 0;
    why = !there                    ? messages::tr("cannot be made")
          : S_ISLNK(found.st_mode)  ? messages::tr("is a symbolic link")
          : !S_ISDIR(found.st_mode) ? messages::tr("is not a folder")
                                    : messages::tr("cannot be opened");
    return false;
  }
  struct stat info;
  // Asked of the descriptor, not the path, so the folder checked is the one used afterwards.
  if (::fstat(folder_, &info) != 0 || info.st_uid != ::geteuid()) {
    why = messages::tr("belongs to another user");
  } else if ((info.st_mode & 022) != 0) {
    // Write bits of group and others: 0755 passes, 0775 does not.
    why = messages::tr("may be written by other users");
  } else {
    opened_ = true;
    return true;
  }
  (void)::close(folder_);
  folder_ = -1;
  return false;
}

int BackupFolder::create(const std::filesystem::path& filePath) {
  if (folder_ < 0) return -1;
  // The folder is this user's alone, so whatever stands at the name is an earlier backup.
  const std::filesystem::path name = nameFor(filePath);
  (void)::unlinkat(folder_, name.c_str(), 0);
  // O_EXCL makes this fail if the name is taken again after the unlink.
  const int fd =
      ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) (void)::fsync(folder_);  // the new name, before the file is relied on
  return fd;
}

void BackupFolder::remove(const std::filesystem::path& filePath) {
  if (folder_ >= 0) (void)::unlinkat(folder_, nameFor(filePath).c_str(), 0);
}
