#include "save_lock.h"

#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {
constexpr auto kRetry = std::chrono::milliseconds(20);
}  // namespace

bool SaveLock::take(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!tryOnce()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetry);
  }
  return true;
}

#ifdef _WIN32

// A named mutex, one for each data file's path: Windows cannot lock a folder, and locking the
// data file would stop the save's rename over it. Another user logged on to the machine can
// hold a Global name too, like a reader's lock: the bounded wait is the defence. The system
// abandons a dead holder's mutex, and the next waiter then takes it.
SaveLock::SaveLock(const DataFolder& folder) : folder_(folder) {
  std::string key = folder.filePath();
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a: a short name for any length of path
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(hash));
  // Global, so that the users of one machine share it; Local where that is not allowed.
  for (const char* scope : {"Global\\", "Local\\"}) {
    mutex_ = CreateMutexA(nullptr, FALSE, (std::string(scope) + "courses-save-" + suffix).c_str());
    if (mutex_ != nullptr) break;
  }
}

SaveLock::~SaveLock() {
  if (mutex_ == nullptr) return;
  if (held_) (void)ReleaseMutex(mutex_);
  (void)CloseHandle(mutex_);
}

bool SaveLock::tryOnce() {
  if (mutex_ == nullptr || held_) return true;
  const DWORD waited = WaitForSingleObject(mutex_, 0);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  return held_ || waited != WAIT_TIMEOUT;
}

#else

SaveLock::SaveLock(const DataFolder& folder) : folder_(folder) {}

SaveLock::~SaveLock() {
  // Closing releases the lock; its result tells nothing about the save.
  if (file_ >= 0) (void)::close(file_);
  if (onFolder_ && held_) (void)::flock(folder_.lockableDescriptor(), LOCK_UN);
}

bool SaveLock::tryOnce() {
  if (held_) return true;
  if (file_ < 0 && !onFolder_ &&
      folder_.openFile(true, file_, facts_) != DataFolder::Open::kOpened) {
    onFolder_ = true;  // no file that this user may write: the save will make one, or refuse
  }
  if (onFolder_) {
    const int folder = folder_.lockableDescriptor();
    held_ = folder < 0 || ::flock(folder, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    return held_;
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(file_, F_OFD_SETLK, &whole) != 0) {
    if (errno == EAGAIN || errno == EACCES) return false;
    held_ = true;  // no such locks here: alone, as a program without the lock
    return true;
  }
  if (folder_.holds(facts_)) {
    held_ = true;
    return true;
  }
  // A save by rename put a new file at the name while this copy waited: lock that one.
  (void)::close(file_);
  file_ = -1;
  return tryOnce();
}

#endif
