#include "save/save_lock.h"

#include <thread>

#include "files/file_io.h"

namespace {
constexpr auto kRetry = std::chrono::milliseconds(20);
}  // namespace

SaveLock::SaveLock(const DataFolder& folder) : folder_(folder) {}

SaveLock::~SaveLock() {
  if (onFolder_ && locked_) unlockFolder();
  if (file_ < 0) return;
  if (locked_) unlockFile();
  // Closing releases the lock too; its result tells nothing about the save.
  file_io::closeQuietly(file_);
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
  if (file_ < 0 && !onFolder_ &&
      folder_.openFile(true, file_, facts_) != DataFolder::Open::kOpened) {
    onFolder_ = true;  // no file that this user may write: the save will make one, or refuse
  }
  if (onFolder_) {
    held_ = lockFolder();
    return held_;
  }
  if (!lockFile()) return false;
  if (!locked_ || folder_.holds(facts_)) {
    held_ = true;
    return true;
  }
  // A save by rename put a new file at the name while this copy waited: lock that one.
  unlockFile();
  file_io::closeQuietly(file_);
  file_ = -1;
  locked_ = false;
  return tryOnce();
}
