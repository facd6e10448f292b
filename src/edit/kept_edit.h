// KeptEdit is this user's record of an edit of one list that ended with its text kept, unsaved
// (refused and left, overtaken by another save, the editor failed): where the text is, and the
// list's text as that edit loaded it, so that the next edit can go on from it, carried over
// onto the list as it is then. It stands in the private state folder (BackupFolder), in the
// folder "edits", named after the list's full path as its backup is.
//
// Both the record and the kept text are trusted only as this user's alone: the record's folder
// and files are made 0700 and 0600 whatever the umask and reached only through the opened
// state folder; a kept text counts only in a folder of the program's own edits that is this
// user's and closed to others, as a regular file of this user's with one link. A record that
// names anything else is forgotten, and nothing it names is removed. The platform's side
// stands in kept_edit_posix.cpp and kept_edit_windows.cpp.
#ifndef COURSES_EDIT_KEPT_EDIT_H_
#define COURSES_EDIT_KEPT_EDIT_H_

#include <filesystem>
#include <string>

class KeptEdit {
 public:
  explicit KeptEdit(const std::filesystem::path& listPath);

  // Records that the text at `text` is kept, edited from `base`. False when it could not be.
  bool record(const std::filesystem::path& text, const std::string& base) const;
  // True, with the kept text's path, the text and its base, when an edit's text is kept and
  // still there as this user's own.
  bool find(std::filesystem::path& path, std::string& text, std::string& base) const;
  // Removes the kept text, its folder and the record.
  void forget() const;

 private:
  // The record's two files, in "edits": the text's path as a key, and the base. True when
  // both were written whole, or were read whole (the base only where `base` is given).
  bool writeRecord(const std::string& key, const std::string& base) const;
  bool readRecord(std::string& key, std::string* base) const;
  void removeRecord() const;
  // The name of one of the record's files, whose kind `ending` tells.
  std::filesystem::path recordName(const char* ending) const;
  // True when `path` names a text in a folder of the program's own edits.
  static bool namesAnEdit(const std::filesystem::path& path);

  std::filesystem::path name_;  // the list's name in the folder
};

#endif  // COURSES_EDIT_KEPT_EDIT_H_
