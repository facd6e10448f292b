#include "file_replacer.h"

#include <cerrno>
#include <streambuf>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "backup_folder.h"
#include "file_output_buffer.h"

namespace {

constexpr size_t kBufferSize = 128 << 10;

// The platform's part: writing, reading, cutting, syncing and closing a descriptor. Each
// returns whether it succeeded.
#ifdef _WIN32

long long readSome(int fd, char* data, size_t size) {
  return _read(fd, data, static_cast<unsigned>(size > (1u << 30) ? 1u << 30 : size));
}

bool seekStart(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

// Cuts the file off where the writes so far have ended.
bool cutHere(int fd) {
  const long long end = _telli64(fd);
  return end >= 0 && _chsize_s(fd, end) == 0;
}

bool syncFile(int fd) { return _commit(fd) == 0; }
bool closeFile(int fd) { return _close(fd) == 0; }
void closeQuietly(int fd) { (void)_close(fd); }

// The new list is written with the platform's line ends; copies are bytes as they are.
void writeText(int fd) { (void)_setmode(fd, _O_TEXT); }
void writeBytes(int fd) { (void)_setmode(fd, _O_BINARY); }

// A new file keeps the folder's default access rights; the rename keeps what matters there.
bool takeOldPermissions(int, const FileFacts*) { return true; }
bool renameKeeps(const FileFacts&) { return true; }

#else

long long readSome(int fd, char* data, size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool seekStart(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

// Cuts the file off where the writes so far have ended.
bool cutHere(int fd) {
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  return end >= 0 && ::ftruncate(fd, end) == 0;
}

bool syncFile(int fd) { return ::fsync(fd) == 0; }
bool closeFile(int fd) { return ::close(fd) == 0; }
void closeQuietly(int fd) { (void)::close(fd); }
void writeText(int) {}  // POSIX has one kind of line end
void writeBytes(int) {}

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

// A rename keeps the file's owner only where it is this user's, and its links only where it
// has one; and this user may replace only a file that this user may write.
bool renameKeeps(const FileFacts& facts) {
  const bool writable = (facts.mode & S_IWUSR) != 0 || ::geteuid() == 0;
  return facts.owner == ::geteuid() && facts.links == 1 && writable;
}

#endif

// The folder refused a new file: the file itself may still take its new bytes.
bool folderRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Copies all of `from` over `to`, both from their first bytes; then cuts `to` off there and
// syncs it.
bool copyAll(int from, int to) {
  if (!seekStart(from) || !seekStart(to)) return false;
  // On the stack: a restore must not need memory, since running out of it is one way to fail.
  char chunk[64 << 10];
  for (;;) {
    const long long got = readSome(from, chunk, sizeof chunk);
    if (got < 0) return false;
    if (got == 0) break;
    if (!FileOutputBuffer::writeAll(to, chunk, static_cast<size_t>(got))) return false;
  }
  return cutHere(to) && syncFile(to);
}

}  // namespace

// An output buffer over the new file that remembers whether any write failed.
class FileReplacer::Buffer : public FileOutputBuffer {
 public:
  explicit Buffer(int fd) : FileOutputBuffer(fd, kBufferSize) {}
};

FileReplacer::FileReplacer(const DataFolder& folder, const FileFacts* looked)
    : folder_(folder), looked_(looked != nullptr), stream_(nullptr) {
  if (looked != nullptr) facts_ = *looked;
}

FileReplacer::~FileReplacer() { discard(); }

FileReplacer::Result FileReplacer::open() {
  if (looked_ && !renameKeeps(facts_)) return openInPlace();
  const int fd = folder_.createTemporary(tempName_);
  if (fd < 0) {
    // The folder takes no new file, but the file itself may still take its new bytes.
    return looked_ && folderRefused(errno) ? openInPlace() : Result::kCannotCreate;
  }
  fd_ = fd;
  if (!takeOldPermissions(fd, looked_ ? &facts_ : nullptr)) {
    discard();  // a group that only the file's owner can give it: the file keeps its own
    return openInPlace();
  }
  start(fd);
  return Result::kDone;
}

FileReplacer::Result FileReplacer::openInPlace() {
  int fd = -1;
  FileFacts now;
  if (folder_.openFile(true, fd, now) != DataFolder::Open::kOpened) return Result::kCannotCreate;
  if (looked_ && (now.device != facts_.device || now.inode != facts_.inode)) {
    closeQuietly(fd);
    return Result::kReplacedMeanwhile;
  }
  // The old bytes are kept, synced, before the first new byte reaches the file.
  auto backup = std::make_unique<BackupFolder>();
  if (!backup->open(whyNoPrivateFolder_)) {
    closeQuietly(fd);
    return Result::kNoPrivateFolder;
  }
  const int copy = backup->create(folder_.filePath());
  if (copy < 0 || !copyAll(fd, copy) || !seekStart(fd)) {
    if (copy >= 0) closeQuietly(copy);
    backup->remove(folder_.filePath());
    closeQuietly(fd);
    return Result::kCannotCreate;
  }
  backupFd_ = copy;
  backup_ = std::move(backup);
  writeText(fd);
  start(fd);
  return Result::kDone;
}

void FileReplacer::start(int fd) {
  fd_ = fd;
  buffer_ = std::make_unique<Buffer>(fd);
  stream_.rdbuf(buffer_.get());
}

FileReplacer::Result FileReplacer::commit() {
  if (fd_ < 0) return Result::kCannotCreate;
  stream_.flush();
  const bool written = stream_.good() && !buffer_->failed();
  stream_.rdbuf(nullptr);
  return backupFd_ >= 0 ? commitInPlace(written) : commitNewFile(written);
}

FileReplacer::Result FileReplacer::commitNewFile(bool written) {
  const bool synced = written && syncFile(fd_);
  const bool closed = closeFile(fd_);
  fd_ = -1;
  if (!synced || !closed) {
    discard();
    return Result::kCannotWrite;
  }
  // Whatever another user has put at the name since the look stays there.
  if (looked_ ? !folder_.holds(facts_) : !folder_.isEmptyName()) {
    discard();
    return Result::kReplacedMeanwhile;
  }
  if (!folder_.replaceWith(tempName_)) {
    discard();
    return Result::kCannotCreate;
  }
  tempName_.clear();
  // A backup that a save in place cut short left is no longer needed.
  BackupFolder stale;
  if (stale.openExisting()) stale.remove(folder_.filePath());
  return Result::kDone;
}

FileReplacer::Result FileReplacer::commitInPlace(bool written) {
  if (written && cutHere(fd_) && syncFile(fd_)) {
    const bool closed = closeFile(fd_);
    fd_ = -1;
    closeQuietly(backupFd_);  // the list is whole and synced: the copy is done with
    backupFd_ = -1;
    if (closed) {
      backup_->remove(folder_.filePath());
      return Result::kDone;
    }
    keptBackup_ = BackupFolder::pathFor(folder_.filePath());
    return Result::kCannotWrite;
  }
  restoreFromBackup();
  keptBackup_ = BackupFolder::pathFor(folder_.filePath());
  closeQuietly(fd_);
  fd_ = -1;
  closeQuietly(backupFd_);
  backupFd_ = -1;
  return Result::kCannotWrite;
}

bool FileReplacer::restoreFromBackup() {
  writeBytes(fd_);  // the backup's bytes, exactly
  return copyAll(backupFd_, fd_);
}

void FileReplacer::discard() {
  stream_.rdbuf(nullptr);
  if (fd_ >= 0 && backupFd_ >= 0) {
    // Dropped midway through a save in place: the old bytes go back.
    const bool restored = restoreFromBackup();
    closeQuietly(fd_);
    closeQuietly(backupFd_);
    fd_ = backupFd_ = -1;
    if (restored) backup_->remove(folder_.filePath());
  }
  if (fd_ >= 0) {
    closeQuietly(fd_);  // the file is removed next; nothing of it is kept
    fd_ = -1;
  }
  if (!tempName_.empty()) {
    folder_.removeTemporary(tempName_);
    tempName_.clear();
  }
}
