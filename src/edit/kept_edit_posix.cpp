#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "edit/kept_edit.h"
#include "files/backup_folder.h"
#include "files/file_io.h"

namespace {

constexpr char kEdits[] = "edits";

// "edits" in the open state folder, opened, and made where `make` and it is missing: -1 when
// it is not a folder of this user's. One that an earlier run made under the umask is closed to
// others now.
int openEdits(const BackupFolder& state, bool make) {
  if (make) (void)::mkdirat(state.descriptor(), kEdits, 0700);
  const int folder =
      ::openat(state.descriptor(), kEdits, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat info;
  if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid() ||
      ((info.st_mode & 077) != 0 && ::fchmod(folder, 0700) != 0)) {
    (void)::close(folder);
    return -1;
  }
  return folder;
}

// Puts `bytes` at `name` in `folder` whole or not at all, readable by this user alone.
bool writeFile(int folder, const std::string& name, const std::string& bytes) {
  const std::string fresh = name + ".new";
  if (::unlinkat(folder, fresh.c_str(), 0) != 0 && errno != ENOENT) return false;
  const int fd =
      ::openat(folder, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = file_io::writeAll(fd, bytes.data(), bytes.size());
  const bool closed = file_io::close(fd);
  return written && closed && ::renameat(folder, fresh.c_str(), folder, name.c_str()) == 0;
}

// True, with its bytes, when `name` in `folder` is a regular file of this user's.
bool readFile(int folder, const std::string& name, std::string& bytes) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const file_io::Closer closer(fd);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    return false;
  }
  // One that an earlier run made under the umask is closed to others now.
  if ((info.st_mode & 077) != 0) (void)::fchmod(fd, 0600);
  return file_io::readRest(fd, bytes, static_cast<size_t>(info.st_size));
}

}  // namespace

bool KeptEdit::writeRecord(const std::string& key, const std::string& base) const {
  // Only in the folder that is this user's alone: nobody else may swap what the next edit reads.
  BackupFolder state;
  std::string why;
  if (!state.open(why)) return false;
  const int edits = openEdits(state, true);
  if (edits < 0) return false;
  const file_io::Closer closer(edits);
  return writeFile(edits, recordName(".base"), base) && writeFile(edits, recordName(".path"), key);
}

bool KeptEdit::readRecord(std::string& key, std::string* base) const {
  BackupFolder state;
  if (!state.openExisting()) return false;
  const int edits = openEdits(state, false);
  if (edits < 0) return false;
  const file_io::Closer closer(edits);
  return readFile(edits, recordName(".path"), key) &&
         (base == nullptr || readFile(edits, recordName(".base"), *base));
}

void KeptEdit::removeRecord() const {
  BackupFolder state;
  if (!state.openExisting()) return;
  const int edits = openEdits(state, false);
  if (edits < 0) return;
  (void)::unlinkat(edits, recordName(".path").c_str(), 0);
  (void)::unlinkat(edits, recordName(".base").c_str(), 0);
  (void)::close(edits);
}
