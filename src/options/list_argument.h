// The list named on the command line (courses LIST ...): the folder that holds vemo2.txt, or
// that file itself. The program then works as if started in that folder, the menu and every
// option alike: a list dropped on the program, "Open with" and a shortcut's target all name
// it so.
#ifndef COURSES_OPTIONS_LIST_ARGUMENT_H_
#define COURSES_OPTIONS_LIST_ARGUMENT_H_

#include <ostream>
#include <string>
#include <vector>

namespace list_argument {

// True when the first of `words` (the command line after the program's name) names a list,
// not an option: it does not begin with '-'.
bool namesList(const std::vector<std::string>& words);

// Makes the folder of the list that the first of `words` names the working folder. False,
// having said why on `err` and made nothing, when it names no folder or file there is, a
// folder without vemo2.txt, or a file of another name.
bool enter(const std::vector<std::string>& words, std::ostream& err);

}  // namespace list_argument

#endif  // COURSES_OPTIONS_LIST_ARGUMENT_H_
