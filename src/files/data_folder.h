// DataFolder is the folder that holds the data file, opened once when the program starts, and
// the data file's name in it. Everything the program does to the data file goes through it,
// relative to that folder: reading it, the look before a save, the save lock, the new file and
// the swap that puts it in place, the save in place, and the clean-up of what killed saves
// left. Other users of a shared folder may rename, link and make names in it at any moment;
// the folder, once open, stays the same folder, and a link at the data file's name is never
// followed, but for one that is there when the program starts: its target is resolved then,
// once, and is the data file for the whole run.
//
// On POSIX it owns the folder's descriptor, and works relative to it. On Windows it holds the
// folder open so that nobody can rename or remove it meanwhile, and names the file by the
// resolved path in wide characters (\\?\, so any length). The platform's side stands in
// data_folder_posix.cpp and data_folder_windows.cpp.
#ifndef COURSES_FILES_DATA_FOLDER_H_
#define COURSES_FILES_DATA_FOLDER_H_

#include <cstdint>
#include <filesystem>
#include <string>

// What an open file is: which file, whose, and how it may be used.
struct FileFacts {
  uint64_t device = 0;      // on Windows, the volume's serial number
  uint64_t inode = 0;       // on Windows, the file's index on its volume
  uint32_t owner = 0;       // POSIX only
  uint32_t group = 0;       // POSIX only
  uint32_t mode = 0;        // the permission bits (on Windows, 0444 for a read-only file)
  uint32_t attributes = 0;  // Windows only: hidden, system, archive, read-only, ...
  uint64_t links = 0;
  uint64_t size = 0;     // in bytes, when it was opened
  int64_t modified = 0;  // its last change, in seconds since 1970 (UTC)

  bool sameFile(const FileFacts& other) const {
    return device == other.device && inode == other.inode;
  }
};

class DataFolder {
 public:
  // What opening the data file found.
  enum class Open {
    kOpened,    // the regular file at the name, open
    kMissing,   // no name there
    kNotAFile,  // something else at the name: a folder, a link, a FIFO, a device
    kDenied,    // a file that this user may not open so, or a folder that was not found
  };
  // What making the new file beside the data file came to.
  enum class Temporary {
    kMade,     // made, with the old file's access (its owner's group and permission bits)
    kRefused,  // the folder takes no new file, or the new file cannot get the old one's access
    kFailed,   // no new file could be made
  };
  // What putting the new file at the data file's name came to.
  enum class Swap {
    kDone,       // the name holds the new file, durably where the system can make it so
    kRefused,    // the file cannot be swapped as it is (a reader that shares no delete): the
                 // new file is still beside it
    kTaken,      // another file was put at the name meanwhile
    kFailed,     // the swap failed; the old file is still at the name
    kLeftAside,  // the system took the old file away but put the new one in no place: the
                 // name is empty, and the new file is still beside it, at `name`
  };

  // The data file at `path`, its folder opened now.
  explicit DataFolder(const std::string& path);
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  ~DataFolder();

  // The data file's full path, for messages.
  const std::filesystem::path& filePath() const { return filePath_; }
  // The path that names this list's own backup, history and kept edit: its full path, or
  // where that cannot be had (a folder deeper than the system's longest path), one made of
  // what identifies its folder, so that no two lists ever share them.
  const std::filesystem::path& keyPath() const { return keyPath_; }

  // Opens the data file to read, or to read and write, without following a link and without
  // waiting on anything that is not a regular file, sharing it with every other reader and
  // writer; on kOpened, `fd` is this caller's and `facts` tell what it is.
  Open openFile(bool write, int& fd, FileFacts& facts) const;

  // True when the data file's name holds the very file that `facts` describe.
  bool holds(const FileFacts& facts) const;
  // True when nothing stands at the data file's name.
  bool isEmptyName() const;

  // True when a swap keeps all that the file `facts` describe has: its owner, group, links and
  // access, and this user may write it.
  bool swapKeeps(const FileFacts& facts) const;

  // A new empty file beside the data file that no other user can have made or linked first,
  // under a name that marks it as the program's (`name`), open as `fd`; it has the access of
  // the data file that `old` describes (when not null) before any byte is written to it. Where
  // `old` is null and `was` is not, the file is made where none is, and gets the group and
  // permission bits that a list at the name had once (POSIX), as far as this user may give
  // them: without that group, its bits for no one but this user.
  Temporary createTemporary(const FileFacts* old, const FileFacts* was, std::filesystem::path& name,
                            int& fd) const;
  // Puts the closed temporary file `name` at the data file's name: over the file there when
  // `replacing`, or only while nothing is there. On kLeftAside, `name` is where the new file
  // is now, under a name that no clean-up removes where it could be given one.
  Swap replaceWith(std::filesystem::path& name, bool replacing) const;
  void removeTemporary(const std::filesystem::path& name) const;
  // Removes the temporary files that this user's saves, cut short by a kill or a power cut,
  // left beside the data file: regular files of this user's own under such names, nothing
  // else. Only for a caller that holds the save lock: no other save is then under way.
  void removeLeftovers() const;

  // True when a file of `bytes` could be written in the folder, as far as the system tells this
  // user: false on a disk without the room, or past a limit on this process's file sizes; true
  // where nothing tells.
  bool hasRoomFor(uint64_t bytes) const;

  // True, with what tells the folder apart from every other (its device and inode; on Windows
  // its volume's serial number and its index there), where the system tells it.
  bool identity(uint64_t& device, uint64_t& index) const;

  // The folder's descriptor, where the system can lock it; -1 otherwise.
  int lockableDescriptor() const { return readable_ ? folder_ : -1; }

 private:
  // Windows: after a replace that the system left half done.
  Swap putInPlaceAfterAll(std::filesystem::path& name) const;
  // The prefix of the temporary files beside the data file named `name`.
  static std::string temporaryPrefix(const std::string& name);
  // A temporary file's name: the prefix and six random letters or digits.
  static std::string temporaryName(const std::string& name);
  // True for a name that temporaryName() gives.
  static bool isTemporaryName(const std::string& name, const std::string& prefix);

  std::filesystem::path folderPath_;
  std::filesystem::path name_;
  std::filesystem::path filePath_;
  std::filesystem::path keyPath_;
  int folder_ = -1;         // POSIX: the folder's descriptor
  void* pinned_ = nullptr;  // Windows: the folder, held open
  bool readable_ = false;   // opened to read, not merely to reach what is inside
};

#endif  // COURSES_FILES_DATA_FOLDER_H_
