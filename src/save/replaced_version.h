// ReplacedVersion keeps, for one save, the list that the save replaces: before the new bytes
// are put in place, the list's own bytes, exactly as they are in the file, become the newest
// version of this user's History of the data file, with their record. Keeping never stops the
// save: when it fails, one line says so and why. After a save it trims the history to its
// bounds; when the save fails, it drops the version, which the file still holds. It owns the
// history while the save lasts.
#ifndef COURSES_SAVE_REPLACED_VERSION_H_
#define COURSES_SAVE_REPLACED_VERSION_H_

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "base/byte_source.h"
#include "history/version_record.h"

class History;

class ReplacedVersion {
 public:
  // Keeps the bytes of `replaced`, the list of the data file at `filePath` that a save under
  // the save lock is about to replace, with `record`: the save's kind, what the list holds and
  // what the save changes of it (the time, the user and the bytes' sums are filled in here).
  // Tells `out` when it could not.
  ReplacedVersion(const std::filesystem::path& filePath, const ByteSource& replaced,
                  VersionRecord record, std::ostream& out);
  ReplacedVersion(const ReplacedVersion&) = delete;
  ReplacedVersion& operator=(const ReplacedVersion&) = delete;
  ~ReplacedVersion();  // drops the version unless saved()

  // The save is done: the version stays, and the oldest beyond the bounds go.
  void saved() noexcept;

 private:
  // Keeps the version; false, with why in `why` (of the folder `where`, unless that is
  // empty), when it could not.
  bool keep(const std::filesystem::path& filePath, const ByteSource& replaced,
            VersionRecord& record, std::filesystem::path& where, std::string& why);

  std::unique_ptr<History> history_;
  std::string kept_;  // the version's file, while the save is not done
};

#endif  // COURSES_SAVE_REPLACED_VERSION_H_
