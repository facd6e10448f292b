// The program entry: the course list of the data file "vemo2.txt" in the current working
// directory, kept at the console; or, with options, checked or exported (courses --help).
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "list_tools.h"
#include "program.h"
#include "terminal.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> options(argv + 1, argv + argc);
  // At a terminal the dialogue is shown and typed in the terminal's own encoding; an export
  // is bytes for other programs, never console text.
  std::optional<Terminal> terminal;
  if (options.empty() || options[0] != "--export") terminal.emplace(std::cin, std::cout);
  if (!options.empty()) return runOptions(options, std::cout, std::cerr);
  Console console(std::cin, std::cout);
  runProgram(console);
  std::cout.flush();
  return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}
