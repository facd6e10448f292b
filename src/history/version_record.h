// VersionRecord is what a kept version of the list says of itself: when and by whom it was
// replaced, by which kind of save, what it held and what that save changed. It is kept as a
// few lines of text in the version's gzip header, so that a version is one file.
#ifndef COURSES_HISTORY_VERSION_RECORD_H_
#define COURSES_HISTORY_VERSION_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "history/list_changes.h"

struct VersionRecord {
  // The save that replaced the version.
  enum class Kind { kMenu, kMerge, kEdit, kRestore };

  int64_t replaced = 0;  // when, in seconds since 1970 (UTC)
  std::string user;      // by whom
  Kind kind = Kind::kMenu;
  bool loads = true;    // the version is a list the program loads; if not, size and changes are 0
  ListSize size;        // what it held
  uint64_t bytes = 0;   // its size in bytes
  uint32_t crc32 = 0;   // and their CRC-32, as zlib counts it
  ListChanges changes;  // what the save that replaced it changed
  // Where it was: its folder's identity (see DataFolder::identity()), and its own group and
  // permission bits; each known unless a record from before they were kept.
  bool knowsFolder = false;
  uint64_t folderDevice = 0, folderIndex = 0;
  bool knowsAccess = false;
  uint32_t mode = 0, group = 0;

  // "the menu's save", "a merge", "an edit", "a restore".
  static const char* kindWords(Kind kind);

  // The record as the lines kept in the header.
  std::string text() const;
  // Reads `text`; false when it is not a record's text.
  static bool fromText(std::string_view text, VersionRecord& record);

 private:
  static bool readWhere(std::string_view text, VersionRecord& record);
};

#endif  // COURSES_HISTORY_VERSION_RECORD_H_
