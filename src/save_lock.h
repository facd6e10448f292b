// SaveLock keeps the saves of every copy of the program on one data file apart: while one copy
// holds it, the others wait for it. It is taken only for a save, so a copy that merely runs
// never makes another wait, and a wait is bounded: the caller says how long it may last. The
// system releases it when its holder ends in any way, so a killed copy never blocks the next
// one, and it needs no file of its own: it works in a folder that takes no new file and in one
// that this user may write but not list.
//
// On Linux it is a write lock on the data file itself (an open file description lock), which
// only those who may write the file can take; after each take the name is checked to still
// hold the locked file, since a save by rename puts a new file there. Anyone who may read the
// file can still hold a read lock that keeps it from being taken, so the bounded wait is the
// defence there. Without a data file to lock it is an flock on the folder. On Windows it is a
// named mutex for the file's path. The platform's part stays inside save_lock.cpp.
#ifndef COURSES_SAVE_LOCK_H_
#define COURSES_SAVE_LOCK_H_

#include <chrono>

#include "data_folder.h"

class SaveLock {
 public:
  explicit SaveLock(const DataFolder& folder);
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  ~SaveLock();  // releases it

  // Waits at most `patience` until no other copy is saving the data file, then holds the lock.
  // True once held, or when the system offers no lock here (the save then goes on alone, as a
  // program without the lock would); false when another copy held it all that time.
  bool take(std::chrono::milliseconds patience);

 private:
  // One try: true when the lock is held now, or when there is none to be had.
  bool tryOnce();

  const DataFolder& folder_;
  bool held_ = false;
#ifdef _WIN32
  void* mutex_ = nullptr;
#else
  int file_ = -1;  // the locked data file
  FileFacts facts_;
  bool onFolder_ = false;  // the folder is locked instead
#endif
};

#endif  // COURSES_SAVE_LOCK_H_
