/*
 * Each check that fails leaves a reason in one variable; only without one does the working folder
 * change, and a failed change sets it too, so every refusal ends in the same message.
 */
#include "options/list_argument.h"

#include <filesystem>
#include <system_error>

#include "base/messages.h"
#include "files/native_path.h"
#include "list/school.h"
#include "text/terminal.h"

namespace list_argument {

bool namesList(const std::vector<std::string>& words) {
  // Without the middle test an empty word would pass as a list, since its first character reads as
  // '\0', not '-'.
  return !words.empty() && !words[0].empty() && words[0][0] != '-';
}

bool enter(const std::vector<std::string>& words, std::ostream& err) {
  namespace fs = std::filesystem;
  const fs::path named = commandLinePath(words, 0);
  std::error_code error;
  const fs::file_status status = fs::status(named, error);
  fs::path folder;
  const char* why = nullptr;
  if (!fs::exists(status)) {
    why = messages::tr("there is no such file or folder");
  } else if (fs::is_directory(status)) {
    folder = named;
    // Looks at the entry itself, not through it, so a link whose target is gone still counts as
    // present.
    if (fs::symlink_status(folder / kDataFileName, error).type() == fs::file_type::not_found) {
      why = messages::tr("the folder holds no vemo2.txt");
    }
  } else if (named.filename() != kDataFileName) {
    why = messages::tr("a list is a file named vemo2.txt");
  } else {
    folder = named.parent_path();
    // A bare vemo2.txt has an empty parent path, which cannot be entered; lists/vemo2.txt gives
    // lists.
    if (folder.empty()) folder = ".";
  }
  if (why == nullptr) {
    fs::current_path(folder, error);
    if (error) why = messages::tr("its folder cannot be entered");
  }
  if (why == nullptr) return true;
  messages::say(err, "courses: no list at {1}: {2}; see courses --help\n", ShownPath{named}, why);
  return false;
}

}  // namespace list_argument
