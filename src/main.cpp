// The program entry: the course list of the data file "vemo2.txt" in the current working
// directory, kept at the console; or, with options, checked or exported (courses --help).
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "console.h"
#include "list_tools.h"
#include "program.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc > 1)
    return runOptions(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  Console console(std::cin, std::cout);
  runProgram(console);
  std::cout.flush();
  return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}
