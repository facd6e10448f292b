/*
 * Carries out the descriptor operations with POSIX calls and keeps no state of its own. The offset
 * that the system holds for the open file links one call to the next: cutHere() cuts wherever the
 * last read, write or seek left it.
 */
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_io.h"

namespace file_io {

long long readSome(int fd, char* data, size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    // A signal that comes before any byte is read gives EINTR, which is no failure, so the read
    // starts over.
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take only a part: when it takes 4 of 10 bytes, the next round starts 4 further
    // on with 6 left.
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool seekStart(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

bool seekTo(int fd, uint64_t offset) {
  // A larger offset would turn negative in the cast, so it is turned down first.
  return offset <= INT64_MAX &&
         ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool cutHere(int fd) {
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  return end >= 0 && ::ftruncate(fd, end) == 0;
}

bool sync(int fd) { return ::fsync(fd) == 0; }

void startSync(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}
bool close(int fd) { return ::close(fd) == 0; }
void closeQuietly(int fd) { (void)::close(fd); }
void writeBytes(int) {}  // POSIX has one kind of line end

std::string whyNotWritable(const std::filesystem::path& path) {
  // A missing file is no obstacle in itself, so ENOENT goes on to the checks of its folder's file
  // system.
  if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) return std::strerror(errno);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  struct statvfs disk;
  if (::statvfs(folder.c_str(), &disk) != 0) return "";
  if ((disk.f_flag & ST_RDONLY) != 0) return std::strerror(EROFS);
  if (disk.f_bavail == 0) return std::strerror(ENOSPC);
  return "";
}

}  // namespace file_io
