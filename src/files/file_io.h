// The operations on an open file's descriptor that every file-system piece shares: reading,
// writing, cutting, syncing and closing. Each answers whether it succeeded. A descriptor is
// the C library's on both platforms (on Windows one over a handle that the program opened with
// CreateFileW). The platform's side stands in file_io_posix.cpp and file_io_windows.cpp.
#ifndef COURSES_FILES_FILE_IO_H_
#define COURSES_FILES_FILE_IO_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace file_io {

// Up to `size` bytes from `fd` into `data`: how many, 0 at the end, -1 when reading failed.
long long readSome(int fd, char* data, size_t size);
// True when `bytes` holds all that is left to read of `fd`, `expected` bytes or any other
// number; false when reading failed.
bool readRest(int fd, std::string& bytes, size_t expected);
// True when all `size` bytes at `data` were written to `fd`.
bool writeAll(int fd, const char* data, size_t size);
// True when the next read or write of `fd` is at the file's first byte.
bool seekStart(int fd);
// True when the next read or write of `fd` is at byte `offset`.
bool seekTo(int fd, uint64_t offset);
// True when the file ends where the writes so far have ended.
bool cutHere(int fd);
// True when what was written to `fd` is on the disk.
bool sync(int fd);
// Why the file at `path` cannot be written now, as the system tells it (permission denied, a
// read-only file system, a full disk), for a person's hint; empty when nothing tells.
std::string whyNotWritable(const std::filesystem::path& path);
// Sets what was written to `fd` so far on its way to the disk, without waiting for it, so that
// a sync() to come waits less: a hint, which a platform may not take.
void startSync(int fd);

// For a large file that is synced once whole: sets its bytes on their way to the disk every
// few MiB as they are written, so that the sync at the end has little left to wait for.
class SyncAsWritten {
 public:
  // Counts `size` more bytes written to `fd`.
  void wrote(int fd, size_t size) {
    pending_ += size;
    if (pending_ < kEvery) return;
    startSync(fd);
    pending_ = 0;
  }

 private:
  static constexpr size_t kEvery = size_t{4} << 20;
  size_t pending_ = 0;  // bytes written since the last startSync()
};
// True when `fd` was closed and nothing written through it was lost.
bool close(int fd);
// Closes `fd` where nothing written through it matters any more.
void closeQuietly(int fd);
// From now on, `fd` takes bytes as they are, with no line end changed.
void writeBytes(int fd);

// Closes a descriptor through which nothing that matters was written when it goes, unless it
// was handed on: memory that runs out between an open and the owner that takes the descriptor
// leaves nothing open.
class Closer {
 public:
  explicit Closer(int fd) : fd_(fd) {}
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  ~Closer() {
    if (fd_ >= 0) closeQuietly(fd_);
  }
  // The descriptor, now the caller's to close.
  int handOn() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace file_io

#endif  // COURSES_FILES_FILE_IO_H_
