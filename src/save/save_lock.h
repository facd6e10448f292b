// SaveLock keeps the saves of every copy of the program on one data file apart, on one machine
// or on many that share the folder: while one copy holds it, the others wait for it. It is
// taken only for a save, so a copy that merely runs never makes another wait, and a wait is
// bounded: the caller says how long it may last. The system releases it when its holder ends
// in any way, so a killed copy never blocks the next one, and it needs no file of its own: it
// works in a folder that takes no new file and in one that this user may write but not list.
//
// It is two locks, always taken in one order: first the folder's, then the data file's. The
// folder's keeps apart the copies on one machine whatever each found at the name, also those
// that found no list and make one anew while another locks the new file; it is an flock on the
// folder where this user may list it, and there is none on Windows. The data file's is the one
// that the PCs of a network share see, since the file server keeps it; only those who may write
// the file can take it, and after each take the name is checked to still hold the locked file,
// since a save by rename puts a new file there. On Linux it is a write lock on the whole file
// (an open file description lock); anyone who may read the file can still hold a read lock that
// keeps it from being taken, so the bounded wait is the defence there. On Windows it is an
// exclusive byte-range lock far beyond any file's end, which no read or write ever meets;
// without a data file there is none (a new file is then put in place only where no other copy
// has put one meanwhile). The platform's side stands in save_lock_posix.cpp and
// save_lock_windows.cpp.
#ifndef COURSES_SAVE_SAVE_LOCK_H_
#define COURSES_SAVE_SAVE_LOCK_H_

#include <chrono>

#include "files/data_folder.h"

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

  // True while a lock is held that keeps every other copy's save out, so that what another
  // save left half done is nobody's any more.
  bool excludesOthers() const { return held_ && (file_ >= 0 ? fileLocked_ : folderLocked_); }

 private:
  // One try: true when both locks are held now, or when there are none to be had.
  bool tryOnce();
  // Locks the open data file: true when locked, or when no lock is to be had (then
  // `fileLocked_` stays false); false when another copy holds it.
  bool lockFile();
  void unlockFile();
  // The same for the folder (`folderLocked_`).
  bool lockFolder();
  void unlockFolder();
  // With no data file at the name: true when the save may go on without one.
  bool mayGoOnWithoutFile();

  const DataFolder& folder_;
  bool held_ = false;
  bool folderTaken_ = false;   // the folder's lock is held, or there is none to be had
  bool folderLocked_ = false;  // a real lock on the folder is held
  bool fileLocked_ = false;    // a real lock on the data file is held
  int file_ = -1;              // the locked data file
  FileFacts facts_;
  // When the name was first found empty (Windows): a swap may be under way.
  std::chrono::steady_clock::time_point missingSince_;
};

#endif  // COURSES_SAVE_SAVE_LOCK_H_
