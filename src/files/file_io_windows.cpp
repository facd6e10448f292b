/*
 * Carries out the descriptor operations through the Windows C library, whose reads and writes take
 * a narrower count than size_t, so each call moves at most 1 GiB. writeAll() loops over the
 * pieces, while readSome() makes a single call and leaves the rest to its caller.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "base/messages.h"
#include "files/file_io.h"

namespace file_io {

namespace {
// The C library takes at most this many bytes in one call.
constexpr size_t kLargestPiece = 1u << 30;
}  // namespace

long long readSome(int fd, char* data, size_t size) {
  return _read(fd, data, static_cast<unsigned>(size > kLargestPiece ? kLargestPiece : size));
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const unsigned piece = static_cast<unsigned>(size > kLargestPiece ? kLargestPiece : size);
    const int written = _write(fd, data, piece);
    // Zero counts as failure too: with bytes still left, going on could loop without end.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool seekStart(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

bool seekTo(int fd, uint64_t offset) {
  return offset <= INT64_MAX &&
         _lseeki64(fd, static_cast<long long>(offset), SEEK_SET) == static_cast<long long>(offset);
}

bool cutHere(int fd) {
  const long long end = _telli64(fd);
  // _chsize_s() answers 0 for success and an error number otherwise.
  return end >= 0 && _chsize_s(fd, end) == 0;
}

bool sync(int fd) { return _commit(fd) == 0; }
void startSync(int) {}  // Windows writes back on its own; _commit() waits for all
bool close(int fd) { return _close(fd) == 0; }
void closeQuietly(int fd) { (void)_close(fd); }
// In text mode the library would write each "\n" as "\r\n".
void writeBytes(int fd) { (void)_setmode(fd, _O_BINARY); }

std::string whyNotWritable(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would pass
  // for a read-only one.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return messages::tr("the file is read-only");
  }
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : L".";
  ULARGE_INTEGER free;
  // This counts the bytes open to the calling user, so a used-up quota also reads as a full disk.
  if (GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr) && free.QuadPart == 0) {
    return messages::tr("the disk is full");
  }
  return "";
}

}  // namespace file_io
