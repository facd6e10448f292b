// A Windows program that holds vemo2.txt open to read, as most programs open a file: sharing
// reading and writing with others, but not its deletion or renaming. It says "held" once it
// holds it, and lets go when its input ends.
#include <windows.h>

#include <cstdio>

int main() {
  const HANDLE file = CreateFileW(L"vemo2.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("cannot open vemo2.txt\n");
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
