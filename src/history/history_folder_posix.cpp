#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "base/messages.h"
#include "files/backup_folder.h"
#include "files/file_io.h"
#include "history/history_folder.h"

namespace {

struct CloseFolder {
  void operator()(DIR* dir) const { (void)::closedir(dir); }
};

constexpr char kHistory[] = "history";

// Opens the folder `name` in `parent`, made this user's alone where it is missing and `make`:
// its descriptor, or -1 with why in `why` (empty when it is missing).
int openPrivate(int parent, const char* name, bool make, std::string& why) {
  if (make && ::mkdirat(parent, name, 0700) == 0) {
    // Made now, so nobody else has it yet; the umask may have taken bits that 0700 keeps.
    const int made = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (made >= 0) (void)::fchmod(made, 0700);
    if (made >= 0) (void)::close(made);
    (void)::fsync(parent);
  }
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    struct stat found;
    if (::fstatat(parent, name, &found, AT_SYMLINK_NOFOLLOW) != 0) {
      why = make ? messages::tr("cannot be made") : "";
    } else {
      why = S_ISLNK(found.st_mode)    ? messages::tr("is a symbolic link")
            : !S_ISDIR(found.st_mode) ? messages::tr("is not a folder")
                                      : messages::tr("cannot be opened");
    }
    return -1;
  }
  struct stat info;
  const char* refused = nullptr;
  if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
    refused = messages::tr("belongs to another user");
  } else if ((info.st_mode & 077) != 0) {
    refused = messages::tr("is open to other users");
  } else {
    return fd;
  }
  (void)::close(fd);  // before the words, which take memory
  why = refused;
  return -1;
}

}  // namespace

HistoryFolder::~HistoryFolder() {
  if (folder_ >= 0) (void)::close(folder_);
}

HistoryFolder::Open HistoryFolder::open(const std::filesystem::path& filePath, bool make,
                                        std::filesystem::path& where, std::string& why) {
  BackupFolder state;
  const Open opened = openState(state, make, where, why);
  if (opened != Open::kOpened) return opened;
  where /= kHistory;
  const int history = openPrivate(state.descriptor(), kHistory, make, why);
  if (history < 0) return why.empty() ? Open::kMissing : Open::kRefused;
  const file_io::Closer closer(history);  // whatever the rest comes to
  const std::string name = BackupFolder::nameFor(filePath).native();
  where /= name;
  folder_ = openPrivate(history, name.c_str(), make, why);
  if (folder_ < 0) return why.empty() ? Open::kMissing : Open::kRefused;
  path_ = where;
  return Open::kOpened;
}

std::vector<HistoryFolder::Entry> HistoryFolder::files() const {
  std::vector<Entry> entries;
  const int listed = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return entries;
  // Closed however the listing ends: a lack of memory for an entry leaves no folder open.
  const std::unique_ptr<DIR, CloseFolder> dir(::fdopendir(listed));
  if (dir == nullptr) {
    (void)::close(listed);
    return entries;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    struct stat info;
    if (::fstatat(folder_, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    entries.push_back({entry->d_name, static_cast<uint64_t>(info.st_size)});
  }
  return entries;
}

int HistoryFolder::create(const std::string& name) const {
  if (folder_ < 0) return -1;
  // The folder is this user's alone, so whatever stands at the name is an earlier try's.
  (void)::unlinkat(folder_, name.c_str(), 0);
  return ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
}

bool HistoryFolder::rename(const std::string& from, const std::string& to) const {
  // A hard link never replaces a name; then the old name goes. Where the file system has no
  // hard links, a rename to a name that is free: the folder is this user's alone.
  if (::linkat(folder_, from.c_str(), folder_, to.c_str(), 0) == 0) {
    (void)::unlinkat(folder_, from.c_str(), 0);
  } else {
    struct stat taken;
    if (errno == EEXIST || ::fstatat(folder_, to.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0 ||
        ::renameat(folder_, from.c_str(), folder_, to.c_str()) != 0) {
      return false;
    }
  }
  return ::fsync(folder_) == 0;
}

int HistoryFolder::openToRead(const std::string& name) const {
  if (folder_ < 0) return -1;
  const int fd = ::openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat info;
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    (void)::close(fd);
    return -1;
  }
  return fd;
}

void HistoryFolder::remove(const std::string& name) const {
  if (folder_ >= 0) (void)::unlinkat(folder_, name.c_str(), 0);
}

std::string HistoryFolder::userName() {
  struct passwd entry;
  struct passwd* found = nullptr;
  char space[4096];
  if (::getpwuid_r(::geteuid(), &entry, space, sizeof space, &found) == 0 && found != nullptr &&
      found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  const char* user = std::getenv("USER");
  if (user != nullptr && user[0] != '\0') return user;
  return "user " + std::to_string(::geteuid());
}
