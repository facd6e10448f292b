#include "program.h"

#include <string>
#include <utility>

#include "console.h"
#include "data_reader.h"
#include "school.h"

std::unique_ptr<School> loadSchool(std::ostream& out) {
  std::string bytes;
  if (!DataReader::readFile(kDataFileName, bytes)) {
    out << "Cannot open vemo2.txt!!\n";
    return nullptr;
  }
  // The file's bytes are released as soon as the records hold them; the file itself is no
  // longer open, so the save may replace it.
  DataReader reader(std::move(bytes));
  auto school = std::make_unique<School>(reader);
  if (!reader.ok()) {
    // A malformed file must never reach the menu: its next save would overwrite the user's
    // data with what could not be read.
    out << "Cannot read vemo2.txt: " << reader.failure() << '\n';
    return nullptr;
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
