// DataFolder is the folder that holds the data file, opened once when the program starts, and
// the data file's name in it. Everything the program does to the data file goes through it,
// relative to that folder: reading it, the look before a save, the save lock, the new file and
// the rename that puts it in place, the save in place, and the clean-up of what killed saves
// left. Other users of a shared folder may rename, link and make names in it at any moment;
// the folder, once open, stays the same folder, and a link at the data file's name is never
// followed, but for one that is there when the program starts: its target is resolved then,
// once, and is the data file for the whole run.
//
// It owns the folder's descriptor. The platform's part stays inside data_folder.cpp; on
// Windows the folder is held by its path.
#ifndef COURSES_DATA_FOLDER_H_
#define COURSES_DATA_FOLDER_H_

#include <cstdint>
#include <string>

// What an open file is: which file, whose, and how it may be used.
struct FileFacts {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  uint32_t mode = 0;  // the permission bits
  uint64_t links = 0;
};

class DataFolder {
 public:
  // What opening the data file found.
  enum class Open {
    kOpened,    // the regular file at the name, open
    kMissing,   // no name there
    kNotAFile,  // something else at the name: a folder, a link, a FIFO, a device
    kDenied,    // a file that this user may not open so
  };

  // The data file at `path`, its folder opened now.
  explicit DataFolder(const std::string& path);
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  ~DataFolder();

  // The data file's full path, for messages and for naming its backup.
  const std::string& filePath() const { return filePath_; }

  // Opens the data file to read, or to read and write, without following a link and without
  // waiting on anything that is not a regular file; on kOpened, `fd` is this caller's and
  // `facts` tell what it is.
  Open openFile(bool write, int& fd, FileFacts& facts) const;

  // True when the data file's name holds the very file that `facts` describe.
  bool holds(const FileFacts& facts) const;
  // True when nothing stands at the data file's name.
  bool isEmptyName() const;

  // A new empty file beside the data file that no other user can have made or linked first,
  // readable and writable by this user alone, under a name that marks it as the program's
  // (`name`). -1 when the folder takes no new file, with errno telling why.
  int createTemporary(std::string& name) const;
  // Renames the temporary file `name` over the data file's name and makes that durable.
  bool replaceWith(const std::string& name) const;
  void removeTemporary(const std::string& name) const;
  // Removes the temporary files that this user's saves, cut short by a kill or a power cut,
  // left beside the data file: regular files of this user's own under such names, nothing
  // else. Only for a caller that holds the save lock: no other save is then under way.
  void removeLeftovers() const;

  // The folder's descriptor, where the system can lock it; -1 otherwise.
  int lockableDescriptor() const { return readable_ ? folder_ : -1; }

 private:
  std::string folderPath_;
  std::string name_;
  std::string filePath_;
  int folder_ = -1;
  bool readable_ = false;  // opened to read, not merely to reach what is inside
};

#endif  // COURSES_DATA_FOLDER_H_
