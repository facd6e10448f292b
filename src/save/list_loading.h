// Loading the list of the current working directory, for the menu and for every option: the
// file opened once, read whole into records, and refused with the reason when it does not
// read, so that nothing is ever shown or saved from a list that was not read.
#ifndef COURSES_SAVE_LIST_LOADING_H_
#define COURSES_SAVE_LIST_LOADING_H_

#include <memory>
#include <ostream>

class School;

// The school of the data file in the current working directory, or null after printing why it
// could not be loaded.
std::unique_ptr<School> loadSchool(std::ostream& out);
// The same for an option, which, where there is no list, also tells where the installed
// sample list is.
std::unique_ptr<School> loadSchoolForOption(std::ostream& err);

// Where there is no list in the current folder, says on `err` where the installed sample is
// and how a list elsewhere is opened.
void sayWhereListsAre(std::ostream& err);

#endif  // COURSES_SAVE_LIST_LOADING_H_
