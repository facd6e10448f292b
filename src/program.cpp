#include "program.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "console.h"
#include "data_reader.h"
#include "file_replacer.h"
#include "school.h"

std::unique_ptr<School> loadSchool(std::ostream& out) {
  // A save in place that failed or was cut short leaves its backup: the file may be torn.
  const std::string backup = FileReplacer::backupPathFor(kDataFileName);
  std::error_code error;
  if (std::filesystem::exists(backup, error)) {
    out << "An earlier save of vemo2.txt did not finish: a copy of the list from before it is in "
        << backup << '\n';
  }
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
