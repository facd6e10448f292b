// Loaded into the program under test (LD_PRELOAD): a file named $COURSES_FAILING_READ_NAME
// reads only up to byte $COURSES_FAILING_READ_AFTER, then fails, as a file on a failing disk
// or a lost share does. A read that reaches that byte takes only the bytes before it, and
// every read from there fails where the file holds more. Every other file reads as the system
// reads it.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isFailingFile(int fd) {
  const char* failing = std::getenv("COURSES_FAILING_READ_NAME");
  if (failing == nullptr) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  const char* last = std::strrchr(target, '/');
  return std::strcmp(last != nullptr ? last + 1 : target, failing) == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* data, size_t size) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const auto system = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  if (!isFailingFile(fd)) return system(fd, data, size);
  const char* after = std::getenv("COURSES_FAILING_READ_AFTER");
  const off_t end = after != nullptr ? std::atoll(after) : 0;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  struct stat info;
  if (at < 0 || ::fstat(fd, &info) != 0 || info.st_size <= end) return system(fd, data, size);
  if (at >= end) {
    errno = EIO;
    return -1;
  }
  const auto left = static_cast<size_t>(end - at);
  return system(fd, data, size < left ? size : left);
}
