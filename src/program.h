// The whole life of one run of the program, behind main: load the data file, hold the menu
// dialogue until it ends, destroy the records, and wait for Enter before the end.
#ifndef COURSES_PROGRAM_H_
#define COURSES_PROGRAM_H_

#include <memory>
#include <ostream>

class Console;
class School;

// The school of the data file in the current working directory, or null after printing why it
// could not be loaded.
std::unique_ptr<School> loadSchool(std::ostream& out);
// The same for an option, which, where there is no list, also tells where the installed
// sample list is.
std::unique_ptr<School> loadSchoolForOption(std::ostream& err);

// Runs the program on `console` with the data file of the current working directory.
void runProgram(Console& console);

#endif  // COURSES_PROGRAM_H_
