// SaveLock keeps the saves of every copy of the program on one data file apart: while one copy
// holds it, the others wait for it. It is taken only for a save, so a copy that merely runs
// never makes another wait. The system releases it when its holder ends in any way, so a
// killed copy never blocks the next one, and it needs no file of its own (the folder that holds
// the data file need not be writable). The platform's part stays inside save_lock.cpp.
#ifndef COURSES_SAVE_LOCK_H_
#define COURSES_SAVE_LOCK_H_

#include <string>

class SaveLock {
 public:
  // Waits until no other copy is saving the data file at `path`, then holds the lock.
  explicit SaveLock(const std::string& path);
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  ~SaveLock();  // releases it

  // False when the system offered no lock here (the folder cannot be opened, say): the save
  // then goes on alone, as a program without the lock would.
  bool held() const { return held_; }

 private:
  bool held_ = false;
#ifdef _WIN32
  void* mutex_ = nullptr;
#else
  int folder_ = -1;
#endif
};

#endif  // COURSES_SAVE_LOCK_H_
