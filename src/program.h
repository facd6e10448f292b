// The whole life of one run of the program, behind main: load the data file, hold the menu
// dialogue until it ends, destroy the records, and wait for Enter before the end.
#ifndef COURSES_PROGRAM_H_
#define COURSES_PROGRAM_H_

#include <ostream>

class Console;

// Runs the program on `console` with the data file of the current working directory. `hints`:
// where the hints for a person go (standard error at a terminal), or null for none.
void runProgram(Console& console, std::ostream* hints = nullptr);

#endif  // COURSES_PROGRAM_H_
