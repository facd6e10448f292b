// The save of the list: under the save lock it looks at the data file, writes the new list
// straight from its records (or a kept version's bytes) beside the file or over it, keeps the
// list it replaces as the newest version of this user's history, and puts the new one in its
// place; and it tells the person what went wrong. Whatever fails, a lack of memory included,
// the file holds all of its old bytes or all of the new ones, and what is said matches which.
// A save that would write the very bytes the file holds leaves the file alone.
#ifndef COURSES_SAVE_LIST_SAVE_H_
#define COURSES_SAVE_LIST_SAVE_H_

#include <ostream>
#include <string_view>

#include "files/data_folder.h"
#include "history/list_changes.h"
#include "history/version_record.h"

class School;

namespace list_save {

// Saves `school` for menu function 1 to the data file it was read from (or the current working
// directory's). When another copy has saved that file since it was read, this run's additions
// go onto the list it holds now. True when the file holds the school, or that list with the
// additions; false after saying why.
bool saveMenu(const School& school, std::ostream& out);

// How a save of an edited list went.
enum class Edit {
  kSaved,    // the data file holds the edited list
  kChanged,  // the data file was no longer what `loaded` read: nothing was written
  kFailed,   // the save failed, and said why; the data file is as it was
};
// Saves `edited`, the edited list of `loaded`, which `changes` tells of, to the data file that
// `loaded` was read from, but only while the file still holds the very bytes that `loaded`
// read: an edit is never merged.
Edit saveEdit(const School& edited, const School& loaded, const ListChanges& changes,
              std::ostream& out);

// Makes `bytes`, the bytes of a kept version that holds `version`, the data file of `folder`
// exactly; the list they replace is kept first, as any save keeps it. Where no list stands
// there, the new file gets the group and permission bits that `kept`, the version's record,
// tells the list had. True when the file holds them.
bool restore(const DataFolder& folder, std::string_view bytes, const School& version,
             const VersionRecord& kept, std::ostream& out);

}  // namespace list_save

#endif  // COURSES_SAVE_LIST_SAVE_H_
