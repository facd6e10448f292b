// Any bytes as the user's typing, against a small fixed university, in process. The dialogue
// must end in an orderly way at the end of the input; a save goes to a temporary folder and
// must read back as the school that was saved.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "list/data_reader.h"
#include "list/school.h"
#include "save/list_save.h"
#include "text/console.h"

namespace {

// Two colleges with departments, institutes, namesakes, an empty unit and an orphan course.
const char kUniversity[] =
    "U\n2\nScience\n1\nPhysics\n2\nAsh\nBirch\n2\nMechanics\nP101\n93\n1\nAsh\nOptics\nO1\n94\n"
    "2\nCedar\n2\nOptics Institute\n1\nCedar\n1\nLasers\nO501\n95\n1\nNobody\nPhysics\n1\nAsh\n0\n"
    "Engineering\n1\nComputing\n1\nDove\n1\nData\nCS201\n93\n2\nAsh\n1\nEmpty\n0\n0\n";

std::unique_ptr<School> load(const std::string& text) {
  std::istringstream in(text);
  DataReader reader(in);
  auto school = std::make_unique<School>(reader);
  if (!reader.ok()) std::abort();
  return school;
}

std::string saved(const School& school) {
  std::ostringstream out;
  school.write(out);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Saves land in a folder of their own, among the temporary files that fuzz/run gives it.
  std::string folder =
      (std::filesystem::temp_directory_path() / "courses-dialogue-fuzz-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr || ::chdir(folder.c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::remove(kDataFileName);
  auto school = load(kUniversity);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  Console console(in, out);
  // Every pass of the menu takes at least one byte, or meets the end of the input.
  bool going = true;
  for (size_t passes = 0; going; ++passes) {
    if (passes > size + 1) std::abort();
    switch (school->menu(console)) {
      case School::Step::kGoOn:
        break;
      case School::Step::kSave:
        going = !list_save::saveMenu(*school, out);
        break;
      case School::Step::kEnd:
        going = false;
        break;
    }
  }
  if (!console.atEnd()) {
    // The dialogue ended with a save: the file holds the school.
    std::ifstream file(kDataFileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes != saved(*school)) std::abort();
  }
  return 0;
}
