#include "program.h"

#include <fstream>

#include "console.h"
#include "data_reader.h"
#include "school.h"

std::unique_ptr<School> loadSchool(std::ostream& out) {
  std::ifstream in;
  if (!DataReader::open(kDataFileName, in)) {
    out << "Cannot open vemo2.txt!!\n";
    return nullptr;
  }
  std::string failure;
  std::unique_ptr<School> school = School::read(in, failure);
  // Closed before the menu, so that the save may replace the file on any platform.
  in.close();
  if (school == nullptr) {
    // A malformed file must never reach the menu: its next save would overwrite the user's
    // data with what could not be read.
    out << "Cannot read vemo2.txt: " << failure << '\n';
  }
  return school;
}

void runProgram(Console& console) {
  std::unique_ptr<School> school = loadSchool(console.out());
  if (school != nullptr) {
    while (school->menu(console)) {
    }
    school.reset();
  }
  console.out() << "Press <enter> to continue ...\n";
  console.readAnswer();
}
