// FileReplacer puts a new version of a file in the old one's place in one step: the new bytes
// go to a fresh temporary file beside the old one, which is synced and then renamed over it.
// Whatever happens, the file holds either all of its old bytes or all of the new ones, and no
// temporary file is left behind (but by a kill; see removeLeftovers()). It owns the temporary
// file until the rename.
//
// When the path is a symbolic link, the link's target is replaced and the link survives. On
// POSIX systems the new file keeps the old one's permission bits; on Windows it is written in
// text mode (CR LF line ends). The platform's part stays inside file_replacer.cpp.
//
// A folder that takes no new file (no permission, a read-only folder) over a file that may be
// written gets the new bytes in place, as careful editors do: first a synced backup of the old
// bytes in the user's state folder (backupPathFor()), then the new bytes over the file from
// its start, cut to their length and synced. The file stays the same file, with its owner,
// permissions and links. When that fails, the old bytes are written back from the backup,
// which is kept until a save succeeds; a kill midway leaves it there too.
#ifndef COURSES_FILE_REPLACER_H_
#define COURSES_FILE_REPLACER_H_

#include <memory>
#include <ostream>
#include <string>

class FileReplacer {
 public:
  enum class Result {
    kReplaced,      // the file now holds the new bytes
    kCannotCreate,  // the new file could not be created, or not put in the old one's place
    kCannotWrite,   // writing, flushing or syncing the new bytes failed
  };

  explicit FileReplacer(const std::string& path);
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();  // removes the temporary file unless commit() has renamed it

  // Where a save in place of the file at `path` keeps the old bytes until it has succeeded.
  static std::string backupPathFor(const std::string& path);

  // Removes the temporary files that earlier replacements of the same file, cut short by a
  // kill or a power cut, left beside it. Only for a caller that holds the save lock: no other
  // replacement of the file can then be under way.
  void removeLeftovers() const;

  // True when the temporary file was created; stream() then writes to it.
  bool open();

  // Where the new content goes, through one large buffer.
  std::ostream& stream() { return stream_; }

  // Finishes the new file and puts it in place. The old file is unchanged unless the result
  // is kReplaced.
  Result commit();

  // After a failed save in place, where a copy of the old bytes is kept; empty otherwise.
  const std::string& backupPath() const { return backupPath_; }

 private:
  class Buffer;

  bool openInPlace();
  Result commitInPlace(int fd, bool written);
  // True when the file holds the backup's bytes again.
  bool restoreFromBackup();
  void discard();

  std::string target_;
  std::string tempPath_;
  std::string backupPath_;  // while saving in place, and after such a save failed
  int fd_ = -1;
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

#endif  // COURSES_FILE_REPLACER_H_
