#include "program.h"

#include <memory>

#include "list/school.h"
#include "save/list_loading.h"
#include "save/list_save.h"
#include "text/console.h"

namespace {

// Holds the menu dialogue with `school` until it is saved or the input ends.
void holdDialogue(School& school, Console& console) {
  for (;;) {
    switch (school.menu(console)) {
      case School::Step::kGoOn:
        break;
      case School::Step::kSave:
        // A save that failed said why; the dialogue goes on, with nothing lost.
        if (list_save::saveMenu(school, console.out())) return;
        break;
      case School::Step::kEnd:
        return;
    }
  }
}

}  // namespace

void runProgram(Console& console) {
  std::unique_ptr<School> school = loadSchool(console.out());
  if (school != nullptr) {
    holdDialogue(*school, console);
    school.reset();
  }
  console.out() << "Press <enter> to continue ...\n";
  console.readAnswer();
}
