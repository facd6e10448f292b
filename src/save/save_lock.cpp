#include "save/save_lock.h"

#include <thread>

#include "files/file_io.h"

namespace {
constexpr auto kRetry = std::chrono::milliseconds(20);
}  // namespace

SaveLock::SaveLock(const DataFolder& folder) : folder_(folder) {}

SaveLock::~SaveLock() {
  if (file_ >= 0) {
    if (fileLocked_) unlockFile();
    // Closing releases the lock too; its result tells nothing about the save.
    file_io::closeQuietly(file_);
  }
  if (folderLocked_) unlockFolder();
}

bool SaveLock::take(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!tryOnce()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetry);
  }
  return true;
}

bool SaveLock::tryOnce() {
  if (held_) return true;
  if (!folderTaken_) {
    if (!lockFolder()) return false;
    folderTaken_ = true;
  }
  if (file_ < 0 && folder_.openFile(true, file_, facts_) != DataFolder::Open::kOpened) {
    // No file that this user may write: the save will make one, or refuse.
    file_ = -1;
    held_ = mayGoOnWithoutFile();
    return held_;
  }
  if (!lockFile()) return false;
  if (!fileLocked_ || folder_.holds(facts_)) {
    held_ = true;
    return true;
  }
  // A save by rename put a new file at the name while this copy waited: lock that one.
  unlockFile();
  file_io::closeQuietly(file_);
  file_ = -1;
  fileLocked_ = false;
  return tryOnce();
}
