// Loaded into the program under test (LD_PRELOAD): every rename onto the name vemo2.txt fails,
// as a lost network share or a failing disk would make it fail, so that a save fails at its
// very last step, after all else (the kept version too) is done. Every other rename is the
// system's own.
#include <dlfcn.h>

#include <cerrno>
#include <cstring>

extern "C" int renameat(int from, const char* old, int to, const char* name) {
  const char* last = std::strrchr(name, '/');
  if (std::strcmp(last != nullptr ? last + 1 : name, "vemo2.txt") == 0) {
    errno = EIO;
    return -1;
  }
  using Rename = int (*)(int, const char*, int, const char*);
  static const auto system = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat"));
  return system(from, old, to, name);
}
