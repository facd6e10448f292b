#include "save_lock.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// The data file's own path, links followed, so that every way of naming it meets one lock.
std::filesystem::path realPathOf(const std::string& path) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::absolute(path, error) : real;
}

}  // namespace

#ifdef _WIN32

// A named mutex, one for each data file's path: Windows cannot lock a folder, and locking the
// data file would stop the save's rename over it. The system abandons a dead holder's mutex,
// and the next waiter then takes it.
SaveLock::SaveLock(const std::string& path) {
  std::string key = realPathOf(path).string();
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
  if (mutex_ == nullptr) return;
  const DWORD waited = WaitForSingleObject(mutex_, INFINITE);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

SaveLock::~SaveLock() {
  if (mutex_ == nullptr) return;
  if (held_) (void)ReleaseMutex(mutex_);
  (void)CloseHandle(mutex_);
}

#else

// An flock on the folder that holds the data file. The data file itself would not do: the
// save puts a new file in its place, and a waiter would then hold a lock on the old one.
SaveLock::SaveLock(const std::string& path) {
  const std::string folder = realPathOf(path).parent_path().string();
  folder_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return;
  int locked;
  do {
    locked = ::flock(folder_, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  held_ = locked == 0;
}

SaveLock::~SaveLock() {
  if (folder_ < 0) return;
  // Closing the folder releases the lock; its result tells nothing about the save.
  (void)::close(folder_);
}

#endif
