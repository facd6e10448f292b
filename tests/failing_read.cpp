// Loaded into the program under test (LD_PRELOAD): the edited text, a file named list.txt,
// reads only in part, then fails, as a file on a failing disk does: its first read takes at
// most 2,000 bytes, and every read after it fails. Every other file reads as the system reads it.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool isEditedText(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  const char* last = std::strrchr(target, '/');
  return std::strcmp(last != nullptr ? last + 1 : target, "list.txt") == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* data, size_t size) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const auto system = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  if (!isEditedText(fd)) return system(fd, data, size);
  if (::lseek(fd, 0, SEEK_CUR) > 0) {
    errno = EIO;
    return -1;
  }
  return system(fd, data, size < 2000 ? size : 2000);
}
