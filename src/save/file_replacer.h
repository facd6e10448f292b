// FileReplacer puts a new version of the data file in the old one's place. Whatever happens,
// the file holds either all of its old bytes or all of the new ones. It owns the new file, or
// the open data file and its backup, until commit().
//
// Where a swap keeps all that the file has (on POSIX: this user owns the file, may write it and
// it has one link; on Windows: one link, not read-only), the new bytes go to a fresh temporary
// file beside it, which gets the old one's access (the group and permission bits; on Windows
// its security descriptor and attributes) before its first byte, is synced and is then put in
// its place (a rename; on Windows ReplaceFileW); no temporary file is left behind (but by a
// kill; see DataFolder::removeLeftovers()). Everywhere else (another owner or group, more than one
// link, a folder that takes no new file) the new bytes go in place, as careful editors do: first a
// synced backup of the old bytes in this user's private BackupFolder, then the new bytes over
// the file from its start, cut to their length and synced, so that the file stays the same
// file, with its owner, group, permissions and links. When that fails, the old bytes are
// written back from the backup, which is kept until a save succeeds; a kill midway leaves it
// there too.
//
// Only the file that the save looked at is written: the rename happens only while the data
// file's name still holds that very file, and the save in place writes only through a
// descriptor of it. The new bytes go to the file as they are (the caller gives them with the
// platform's line ends). On Windows a swap that the system refuses (a reader that shares no delete)
// leaves the file as it was and says so: the caller then saves in place.
#ifndef COURSES_SAVE_FILE_REPLACER_H_
#define COURSES_SAVE_FILE_REPLACER_H_

#include <filesystem>
#include <memory>
#include <streambuf>
#include <string>

#include "base/byte_source.h"
#include "files/data_folder.h"

class BackupFolder;

class FileReplacer {
 public:
  enum class Result {
    kDone,               // open(): ready for the new bytes; commit(): the file holds them
    kCannotCreate,       // no new file could be made, nor the file opened to be written
    kCannotWrite,        // writing, flushing or syncing the new bytes failed
    kNoPrivateFolder,    // a save in place found no private folder for its backup
    kReplacedMeanwhile,  // another file stands at the name than the one looked at
    kSwapRefused,        // commit(): the file cannot be swapped; nothing was written
    kLeftAside,          // commit(): the system took the old file away but did not put the new
                         // one in its place, which is kept beside it (leftAsidePath())
  };
  enum class Way { kBest, kInPlace };

  // A replacement of the data file of `folder`, whose name held the file of `looked` when the
  // save looked at it, or nothing when `looked` is null; the list's own bytes are the first
  // `listSize` of that file (what follows is not the list, and a save in place keeps no copy
  // of it). `way` kInPlace saves in place wherever there is a file.
  FileReplacer(const DataFolder& folder, const FileFacts* looked, uint64_t listSize,
               Way way = Way::kBest);
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();  // puts the old bytes back, or removes the new file, unless committed

  // Told before open(), where no file stood at the name: the new file gets what the list
  // that stood there once had, `was` (see DataFolder::createTemporary()).
  void madeLike(const FileFacts& was) {
    was_ = was;
    hasWas_ = true;
  }
  Result open();

  // Where the new content goes after open(), through one large buffer, straight to the file.
  std::streambuf& buffer();

  // Finishes writing the new content: kDone when every byte reached the file, which then has
  // not been put in place yet; kCannotWrite otherwise.
  Result finishWriting();
  // Told after open(): the new list will replace the file, so its bytes are set out for the
  // disk as they are written.
  void willReplace();
  // Once the data file of `folder` holds a whole list: removes the backup that an earlier save
  // in place, cut short, left of it, where there is memory enough to.
  static void removeStaleBackup(const DataFolder& folder) noexcept;

  // True when the new bytes go over the file itself.
  bool inPlace() const { return backupFd_ >= 0; }

  // Hands `sink` the list that this replacement replaces, the first `listSize` bytes of the file
  // looked at, read again from that very file (or from its backup, in place), a chunk at a
  // time. False when they could not all be read, or `sink` refused one.
  bool readReplaced(const ByteSink& sink) const;

  // Finishes the new content and puts it in place. The old file is unchanged unless the result
  // is kDone or kLeftAside.
  Result commit();

  // After kLeftAside, where the new file is.
  const std::filesystem::path& leftAsidePath() const { return leftAside_; }
  // After a failed save in place, where a copy of the old bytes is kept; empty otherwise.
  const std::filesystem::path& backupPath() const { return keptBackup_; }
  // Why open() found no private folder (kNoPrivateFolder): what is wrong with the folder at
  // BackupFolder::location().
  const std::string& whyNoPrivateFolder() const { return whyNoPrivateFolder_; }

 private:
  class Buffer;

  Result openInPlace();
  Result commitNewFile(bool written);
  Result commitInPlace(bool written);
  // True when the file holds the backup's bytes again.
  bool restoreFromBackup();
  // Remove the backup of a save in place, where there is memory enough to.
  void removeBackup() noexcept;
  void start(int fd);
  void discard();

  const DataFolder& folder_;
  bool looked_;  // a file stood at the name
  Way way_;
  FileFacts facts_;
  FileFacts was_;  // what a list at the name once had, if `hasWas_`
  bool hasWas_ = false;
  uint64_t listSize_;
  std::filesystem::path tempName_;        // the new file beside the old, until swapped
  int fd_ = -1;                           // the new file, or the data file itself when in place
  int backupFd_ = -1;                     // the backup, while saving in place
  std::unique_ptr<BackupFolder> backup_;  // its folder
  std::filesystem::path keptBackup_;
  std::filesystem::path leftAside_;
  std::string whyNoPrivateFolder_;
  std::unique_ptr<Buffer> buffer_;
  bool finished_ = false;  // finishWriting() ran
  bool written_ = false;   // and every byte reached the file
};

#endif  // COURSES_SAVE_FILE_REPLACER_H_
