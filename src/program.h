// The whole life of one run of the program, behind main: load the data file, hold the menu
// dialogue until it ends, destroy the records, and wait for Enter before the end.
#ifndef COURSES_PROGRAM_H_
#define COURSES_PROGRAM_H_

class Console;

// Runs the program on `console` with the data file of the current working directory.
void runProgram(Console& console);

#endif  // COURSES_PROGRAM_H_
