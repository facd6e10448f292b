// BackupFolder is the private folder where a save in place keeps a copy of the old list until
// the new one is whole: this user's state folder, as the XDG base directories have it
// ($XDG_STATE_HOME/courses, else ~/.local/state/courses), else a folder of this user's own
// among the temporary files; on Windows %LOCALAPPDATA%\courses. A folder that another user
// made, may write or has linked is never used: a copy of a private list would be theirs to
// read, and theirs to change before it is written back. It owns the folder's descriptor. The
// platform's side stands in backup_folder_posix.cpp and backup_folder_windows.cpp.
#ifndef COURSES_FILES_BACKUP_FOLDER_H_
#define COURSES_FILES_BACKUP_FOLDER_H_

#include <filesystem>
#include <string>

class BackupFolder {
 public:
  BackupFolder() = default;
  BackupFolder(const BackupFolder&) = delete;
  BackupFolder& operator=(const BackupFolder&) = delete;
  ~BackupFolder();

  // Where the backup of the data file at `filePath` stands while a save in place is under way,
  // and after one that did not finish. Distinct lists get distinct names.
  static std::filesystem::path pathFor(const std::filesystem::path& filePath);
  // Where the folder is.
  static std::filesystem::path location();
  // The name, in a folder, that stands for the data file at `filePath`: distinct lists get
  // distinct names.
  static std::filesystem::path nameFor(const std::filesystem::path& filePath);

  // Opens the folder, made private (0700, whatever the umask) where it is missing. False, with
  // what is wrong with location() in `why` ("belongs to another user"), when the folder is
  // not this user's alone.
  bool open(std::string& why);
  // Opens the folder only where it is there already and this user's alone.
  bool openExisting();
  // Opens the folder that is there already; false, with what is wrong with it in `why` (empty
  // when it is not there), when it is not there or not this user's alone.
  bool openExisting(std::string& why);

  // POSIX: the folder's descriptor while it is open, which the folder keeps; -1 otherwise.
  int descriptor() const { return folder_; }

  // A new backup file for the data file at `filePath`, made so that nothing already at its
  // name is ever opened; -1 when it cannot be made.
  int create(const std::filesystem::path& filePath);
  // Removes the backup of the data file at `filePath`, if any.
  void remove(const std::filesystem::path& filePath);

 private:
  // Opens the folder that stands at its path, checked to be this user's alone.
  bool openChecked(std::string& why);

  int folder_ = -1;  // POSIX only: the folder's descriptor
  bool opened_ = false;
  std::filesystem::path path_;
};

#endif  // COURSES_FILES_BACKUP_FOLDER_H_
