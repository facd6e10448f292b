#include <io.h>
#include <windows.h>

#include "save/save_lock.h"

namespace {

// The locked byte: far beyond the end of any file that a file system holds, so that no read or
// write ever meets it (Windows' locks are mandatory: a locked range refuses other handles' I/O),
// and below 2^63, so that a server that keeps it as a POSIX record lock (Samba, Wine) takes it
// as it is.
constexpr DWORD kLockHigh = 0x7fffffff;  // the byte at 2^63 - 2^32
constexpr DWORD kLockLow = 0;

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

OVERLAPPED lockedRange() {
  OVERLAPPED at = {};
  at.Offset = kLockLow;
  at.OffsetHigh = kLockHigh;
  return at;
}

}  // namespace

bool SaveLock::lockFile() {
  OVERLAPPED at = lockedRange();
  if (LockFileEx(handleOf(file_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &at)) {
    fileLocked_ = true;
    return true;
  }
  const DWORD error = GetLastError();
  // No such locks here (a file system without them): alone, as a program without the lock.
  return error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING;
}

void SaveLock::unlockFile() {
  OVERLAPPED at = lockedRange();
  (void)UnlockFileEx(handleOf(file_), 0, 1, 0, &at);
}

// A folder cannot be locked here.
bool SaveLock::lockFolder() { return true; }
void SaveLock::unlockFolder() {}

// The save then puts its new file in place only where no other copy has put one meanwhile. But
// a name found empty may be another copy's swap under way (some systems swap in two steps, the
// old file moved aside first): it is looked at again for a moment before the save goes on
// without a lock.
bool SaveLock::mayGoOnWithoutFile() {
  constexpr auto kSwapTime = std::chrono::milliseconds(250);
  const auto now = std::chrono::steady_clock::now();
  if (missingSince_ == std::chrono::steady_clock::time_point()) missingSince_ = now;
  return now - missingSince_ >= kSwapTime;
}
