#include "program.h"

#include <filesystem>
#include <memory>
#include <string>

#include "base/messages.h"
#include "files/file_io.h"
#include "list/school.h"
#include "save/list_loading.h"
#include "save/list_save.h"
#include "text/console.h"

namespace {

// After a save that failed, the system's reason on `hints`, where it tells one.
void sayWhyNotWritable(std::ostream& hints) {
  const std::string why = file_io::whyNotWritable(std::filesystem::absolute(kDataFileName));
  if (!why.empty()) messages::say(hints, "courses: vemo2.txt cannot be written: {1}\n", why);
}

// Holds the menu dialogue with `school` until it is saved or the input ends; `hints` as for
// runProgram().
void holdDialogue(School& school, Console& console, std::ostream* hints) {
  for (;;) {
    switch (school.menu(console)) {
      case School::Step::kGoOn:
        break;
      case School::Step::kSave:
        // A save that failed said why; the dialogue goes on, with nothing lost.
        if (list_save::saveMenu(school, console.out())) return;
        if (hints != nullptr) sayWhyNotWritable(*hints);
        break;
      case School::Step::kEnd:
        return;
    }
  }
}

}  // namespace

void runProgram(Console& console, std::ostream* hints) {
  std::unique_ptr<School> school = loadSchool(console.out());
  if (school == nullptr && hints != nullptr) sayWhereListsAre(*hints);
  if (school != nullptr) {
    console.hintTo(hints);
    holdDialogue(*school, console, hints);
    console.hintTo(nullptr);  // the pause's answer is no name: nothing of it is kept
    school.reset();
  }
  console.out() << "Press <enter> to continue ...\n";
  console.readAnswer();
}
