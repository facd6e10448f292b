// The program entry: the course list of the data file "vemo2.txt" in the current working
// directory, kept at the console. The command line is ignored.
#include <cstdlib>
#include <iostream>

#include "console.h"
#include "program.h"

int main() {
  std::ios::sync_with_stdio(false);
  Console console(std::cin, std::cout);
  runProgram(console);
  std::cout.flush();
  return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}
