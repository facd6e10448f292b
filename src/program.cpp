#include "program.h"

#include <memory>

#include "console.h"
#include "list_loading.h"
#include "school.h"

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
