// A Windows program that holds vemo2.txt open to read, as most programs open a file: sharing
// reading and writing with others, but not its deletion or renaming; with "sharing-all", its
// deletion too, as the program itself opens the list. It says "held" once it holds it, and
// lets go when its input ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool all = argc > 1 && std::strcmp(argv[1], "sharing-all") == 0;
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | (all ? FILE_SHARE_DELETE : 0);
  const HANDLE file = CreateFileW(L"vemo2.txt", GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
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
