#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "save/save_lock.h"

bool SaveLock::lockFile() {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(file_, F_OFD_SETLK, &whole) == 0) {
    fileLocked_ = true;
    return true;
  }
  // No such locks here: alone, as a program without the lock.
  return errno != EAGAIN && errno != EACCES;
}

// Closing the file releases its lock.
void SaveLock::unlockFile() {}

bool SaveLock::lockFolder() {
  const int folder = folder_.lockableDescriptor();
  if (folder < 0) return true;  // a folder that may not be listed: alone
  if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
    folderLocked_ = true;
    return true;
  }
  return errno != EWOULDBLOCK;
}

// The folder's lock keeps the other copies out.
bool SaveLock::mayGoOnWithoutFile() { return true; }

void SaveLock::unlockFolder() { (void)::flock(folder_.lockableDescriptor(), LOCK_UN); }
