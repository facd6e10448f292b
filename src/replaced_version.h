// ReplacedVersion keeps, for one save, the list that the save replaces: before the new bytes
// go in, the first bytes of the file that the save looked at (the list's own, exactly as they
// are, whatever was loaded) become the newest version of this user's History of the data file,
// with their record; unless they are the new bytes exactly, when nothing is replaced. Keeping
// never stops the save: when it fails, one line says so and why. After a save it trims the
// history to its bounds; when the save fails, it drops the version, which the file still holds.
// It owns the history while the save lasts.
#ifndef COURSES_REPLACED_VERSION_H_
#define COURSES_REPLACED_VERSION_H_

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "version_record.h"

class DataFolder;
struct DataFileNow;
class History;
class School;

class ReplacedVersion {
 public:
  // Keeps the version that a save of `newBytes`, the bytes of `written`, over the file that
  // `now` looked at in `folder` replaces, under the save lock; tells `out` when it could not.
  ReplacedVersion(const DataFolder& folder, const DataFileNow& now, std::string_view newBytes,
                  const School& written, VersionRecord::Kind kind, std::ostream& out);
  ReplacedVersion(const ReplacedVersion&) = delete;
  ReplacedVersion& operator=(const ReplacedVersion&) = delete;
  ~ReplacedVersion();  // drops the version unless saved()

  // The save is done: the version stays, and the oldest beyond the bounds go.
  void saved();

 private:
  // Keeps `oldBytes` as the newest version; false, with why in `why` (of the folder `where`,
  // unless that is empty), when it could not.
  bool keep(const DataFolder& folder, std::string_view oldBytes, const School& written,
            VersionRecord::Kind kind, std::filesystem::path& where, std::string& why);

  std::unique_ptr<History> history_;
  std::string kept_;  // the version's file, while the save is not done
};

#endif  // COURSES_REPLACED_VERSION_H_
