#include "save/file_replacer.h"

#include <new>
#include <streambuf>
#include <vector>

#include "files/backup_folder.h"
#include "files/file_io.h"
#include "files/file_output_buffer.h"

namespace {

constexpr size_t kBufferSize = 128 << 10;

constexpr uint64_t kAll = ~uint64_t{0};

// Copies `from`, all of it or its first `limit` bytes, over `to`, both from their first bytes;
// then cuts `to` off there and syncs it.
bool copyAll(int from, int to, uint64_t limit = kAll) {
  if (!file_io::seekStart(from) || !file_io::seekStart(to)) return false;
  // On the stack: a restore must not need memory, since running out of it is one way to fail.
  char chunk[64 << 10];
  for (uint64_t left = limit; left > 0;) {
    const size_t want = left < sizeof chunk ? static_cast<size_t>(left) : sizeof chunk;
    const long long got = file_io::readSome(from, chunk, want);
    if (got < 0) return false;
    if (got == 0) break;
    if (!file_io::writeAll(to, chunk, static_cast<size_t>(got))) return false;
    left -= static_cast<uint64_t>(got);
  }
  return file_io::cutHere(to) && file_io::sync(to);
}

}  // namespace

// An output buffer over the new file that remembers whether any write failed.
class FileReplacer::Buffer : public FileOutputBuffer {
 public:
  explicit Buffer(int fd) : FileOutputBuffer(fd, kBufferSize) {}
};

FileReplacer::FileReplacer(const DataFolder& folder, const FileFacts* looked, uint64_t listSize,
                           Way way)
    : folder_(folder), looked_(looked != nullptr), way_(way), listSize_(listSize) {
  if (looked != nullptr) facts_ = *looked;
}

FileReplacer::~FileReplacer() { discard(); }

FileReplacer::Result FileReplacer::open() {
  if (looked_ && (way_ == Way::kInPlace || !folder_.swapKeeps(facts_))) return openInPlace();
  int fd = -1;
  switch (folder_.createTemporary(looked_ ? &facts_ : nullptr, hasWas_ ? &was_ : nullptr, tempName_,
                                  fd)) {
    case DataFolder::Temporary::kMade:
      start(fd);
      return Result::kDone;
    case DataFolder::Temporary::kRefused:
      // The folder takes no new file, or the new file not the old one's access: the file
      // itself may still take its new bytes.
      return looked_ ? openInPlace() : Result::kCannotCreate;
    case DataFolder::Temporary::kFailed:
      break;
  }
  return Result::kCannotCreate;
}

FileReplacer::Result FileReplacer::openInPlace() {
  int fd = -1;
  FileFacts now;
  if (folder_.openFile(true, fd, now) != DataFolder::Open::kOpened) return Result::kCannotCreate;
  file_io::Closer data(fd);  // until the save takes it: nothing is written through it before
  if (looked_ && !now.sameFile(facts_)) return Result::kReplacedMeanwhile;
  // The old bytes are kept, synced, before the first new byte reaches the file.
  auto backup = std::make_unique<BackupFolder>();
  if (!backup->open(whyNoPrivateFolder_)) return Result::kNoPrivateFolder;
  const int copyFd = backup->create(folder_.keyPath());
  file_io::Closer copied(copyFd);
  // The list's own bytes: what follows them is no list, and could fill this user's disk.
  if (copyFd < 0 || !copyAll(fd, copyFd, listSize_) || !file_io::seekStart(fd)) {
    if (copyFd >= 0) file_io::closeQuietly(copied.handOn());  // closed before it is removed
    backup->remove(folder_.keyPath());
    return Result::kCannotCreate;
  }
  backupFd_ = copied.handOn();
  backup_ = std::move(backup);
  start(data.handOn());
  return Result::kDone;
}

void FileReplacer::start(int fd) {
  file_io::writeBytes(fd);  // exactly the bytes given
  fd_ = fd;
  buffer_ = std::make_unique<Buffer>(fd);
}

std::streambuf& FileReplacer::buffer() { return *buffer_; }

FileReplacer::Result FileReplacer::finishWriting() {
  if (fd_ < 0) return Result::kCannotCreate;
  if (!finished_) {
    finished_ = true;
    written_ = buffer_->pubsync() == 0 && !buffer_->failed();
  }
  return written_ ? Result::kDone : Result::kCannotWrite;
}

void FileReplacer::willReplace() { buffer_->syncAsWritten(); }

bool FileReplacer::readReplaced(const ByteSink& sink) const {
  int fd = backupFd_;
  if (fd < 0) {
    FileFacts facts;
    if (!looked_ || folder_.openFile(false, fd, facts) != DataFolder::Open::kOpened) return false;
    if (!facts.sameFile(facts_) || facts.size < listSize_) {
      file_io::closeQuietly(fd);
      return false;
    }
  }
  bool read = file_io::seekStart(fd);
  // On the stack: the list is never held whole, however large.
  char chunk[64 << 10];
  for (uint64_t left = listSize_; read && left > 0;) {
    const size_t want = left < sizeof chunk ? static_cast<size_t>(left) : sizeof chunk;
    const long long got = file_io::readSome(fd, chunk, want);
    read = got > 0 && sink(chunk, static_cast<size_t>(got));
    left -= read ? static_cast<uint64_t>(got) : 0;
  }
  if (fd != backupFd_) file_io::closeQuietly(fd);
  return read;
}

FileReplacer::Result FileReplacer::commit() {
  if (fd_ < 0) return Result::kCannotCreate;
  const bool written = finishWriting() == Result::kDone;
  return backupFd_ >= 0 ? commitInPlace(written) : commitNewFile(written);
}

FileReplacer::Result FileReplacer::commitNewFile(bool written) {
  const bool synced = written && file_io::sync(fd_);
  const bool closed = file_io::close(fd_);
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
  const DataFolder::Swap swapped = folder_.replaceWith(tempName_, looked_);
  if (swapped == DataFolder::Swap::kLeftAside) {
    // The new list is the only list now: it stays.
    leftAside_ = folder_.filePath().parent_path() / tempName_;
    tempName_.clear();
    return Result::kLeftAside;
  }
  if (swapped != DataFolder::Swap::kDone) {
    discard();
    return swapped == DataFolder::Swap::kRefused ? Result::kSwapRefused
           : swapped == DataFolder::Swap::kTaken ? Result::kReplacedMeanwhile
                                                 : Result::kCannotCreate;
  }
  tempName_.clear();
  removeStaleBackup(folder_);
  return Result::kDone;
}

FileReplacer::Result FileReplacer::commitInPlace(bool written) {
  if (written && file_io::cutHere(fd_) && file_io::sync(fd_)) {
    const bool closed = file_io::close(fd_);
    fd_ = -1;
    file_io::closeQuietly(backupFd_);  // the list is whole and synced: the copy is done with
    backupFd_ = -1;
    if (closed) {
      removeBackup();
      return Result::kDone;
    }
    keptBackup_ = BackupFolder::pathFor(folder_.keyPath());
    return Result::kCannotWrite;
  }
  restoreFromBackup();
  keptBackup_ = BackupFolder::pathFor(folder_.keyPath());
  file_io::closeQuietly(fd_);
  fd_ = -1;
  file_io::closeQuietly(backupFd_);
  backupFd_ = -1;
  return Result::kCannotWrite;
}

void FileReplacer::removeStaleBackup(const DataFolder& folder) noexcept {
  // The file holds its new bytes by now: a lack of memory here leaves the backup, never a save
  // reported as failed.
  try {
    BackupFolder stale;
    if (stale.openExisting()) stale.remove(folder.keyPath());
  } catch (const std::bad_alloc&) {
  }
}

void FileReplacer::removeBackup() noexcept {
  try {
    backup_->remove(folder_.keyPath());
  } catch (const std::bad_alloc&) {
  }
}

bool FileReplacer::restoreFromBackup() {
  file_io::writeBytes(fd_);  // the backup's bytes, exactly
  return copyAll(backupFd_, fd_);
}

void FileReplacer::discard() {
  if (fd_ >= 0 && backupFd_ >= 0) {
    // Dropped midway through a save in place: the old bytes go back.
    const bool restored = restoreFromBackup();
    file_io::closeQuietly(fd_);
    file_io::closeQuietly(backupFd_);
    fd_ = backupFd_ = -1;
    if (restored) removeBackup();
  }
  if (fd_ >= 0) {
    file_io::closeQuietly(fd_);  // the file is removed next; nothing of it is kept
    fd_ = -1;
  }
  if (!tempName_.empty()) {
    folder_.removeTemporary(tempName_);
    tempName_.clear();
  }
}
