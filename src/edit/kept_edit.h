// KeptEdit is this user's record of an edit of one list that ended with its text kept, unsaved
// (refused and left, overtaken by another save, the editor failed): where the text is, and the
// list's text as that edit loaded it, so that the next edit can go on from it, carried over
// onto the list as it is then. It stands in the private state folder (BackupFolder), in the
// folder "edits", named after the list's full path as its backup is.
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
  // still there.
  bool find(std::filesystem::path& path, std::string& text, std::string& base) const;
  // Removes the kept text, its folder and the record.
  void forget() const;

 private:
  // The record's two files: the text's path, and the base.
  std::filesystem::path pathFile() const;
  std::filesystem::path baseFile() const;

  std::filesystem::path name_;  // the list's name in the folder
};

#endif  // COURSES_EDIT_KEPT_EDIT_H_
