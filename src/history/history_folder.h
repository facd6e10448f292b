// HistoryFolder is the folder of one data file's kept versions: in this user's private state
// folder (BackupFolder::location()), the folder "history", and in it a folder named for the
// data file's full path as its backup is. Each folder on the way is made this user's alone
// (0700, whatever the umask) and is used only while it is: a kept list would otherwise be
// another user's to read, or to change before it is restored. It owns the folder's descriptor.
// The platform's side stands in history_folder_posix.cpp and history_folder_windows.cpp.
#ifndef COURSES_HISTORY_HISTORY_FOLDER_H_
#define COURSES_HISTORY_HISTORY_FOLDER_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class BackupFolder;

class HistoryFolder {
 public:
  HistoryFolder() = default;
  HistoryFolder(const HistoryFolder&) = delete;
  HistoryFolder& operator=(const HistoryFolder&) = delete;
  ~HistoryFolder();

  // Where the versions of the data file at `filePath` are kept.
  static std::filesystem::path pathFor(const std::filesystem::path& filePath);

  // What opening the folder came to.
  enum class Open {
    kOpened,
    kMissing,  // not made yet (only when not asked to make it)
    kRefused,  // a folder on the way, `where`, is not this user's alone or cannot be made:
               // `why` says what ("belongs to another user")
  };
  // Opens the folder of the data file at `filePath`, made where it is missing when `make`.
  Open open(const std::filesystem::path& filePath, bool make, std::filesystem::path& where,
            std::string& why);

  // A regular file in the folder.
  struct Entry {
    std::string name;
    uint64_t size = 0;
  };
  // The regular files of the folder, in no order.
  std::vector<Entry> files() const;

  // A new empty file `name` to write bytes to as they are, made so that nothing already at
  // the name is ever opened (a leftover there is removed first); -1 when it cannot be made.
  int create(const std::string& name) const;
  // Gives the closed file `from` the name `to` where nothing has it, durably; false when it
  // could not, or when `to` is taken.
  bool rename(const std::string& from, const std::string& to) const;
  // The file `name`, open to read; -1 when it cannot be opened.
  int openToRead(const std::string& name) const;
  void remove(const std::string& name) const;

  // The name of the user who runs the program, for a version's record.
  static std::string userName();

 private:
  // Opens `state`, this user's state folder, in which every history stands; as open().
  static Open openState(BackupFolder& state, bool make, std::filesystem::path& where,
                        std::string& why);

  int folder_ = -1;  // POSIX only: the folder's descriptor
  std::filesystem::path path_;
};

#endif  // COURSES_HISTORY_HISTORY_FOLDER_H_
