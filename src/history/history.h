// History is one data file's earlier versions that this user's saves replaced, newest first:
// each one the list's bytes as they were, in a gzip file of its own (zcat opens it) whose
// header holds its VersionRecord, in this user's HistoryFolder for that file. A version is
// whole before it is named, so a version that a crash cut short is never one of them; one that
// does not read back whole later keeps its place and its number. The history keeps at most
// kMostVersions versions and kMostBytes of files, dropping the oldest, never the newest. It
// owns the folder.
#ifndef COURSES_HISTORY_HISTORY_H_
#define COURSES_HISTORY_HISTORY_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_source.h"
#include "history/gzip_file.h"
#include "history/history_folder.h"
#include "history/version_record.h"

class History {
 public:
  static constexpr size_t kMostVersions = 50;
  static constexpr uint64_t kMostBytes = uint64_t{100} << 20;

  // The history of the data file at `filePath`, not yet opened.
  explicit History(std::filesystem::path filePath);
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Opens the history's folder, made where it is missing when `make`; see HistoryFolder::open.
  HistoryFolder::Open open(bool make, std::filesystem::path& where, std::string& why);
  // Where the versions are kept.
  std::filesystem::path location() const { return HistoryFolder::pathFor(filePath_); }

  // One kept version: its file.
  struct Version {
    std::string name;
    uint64_t sequence = 0;  // the order in which versions were kept
    uint64_t fileSize = 0;
  };
  // The kept versions, newest first: version 1 is the first.
  std::vector<Version> versions() const;

  // Reads `version`: its record, and its bytes into `*bytes` unless that is null. False, with
  // why in `why` ("the file is cut short"), when it does not read back whole; `record` then
  // holds what could be read of it, `recordRead` tells whether any.
  bool read(const Version& version, VersionRecord& record, bool& recordRead, std::string* bytes,
            std::string& why) const;
  // Reads `version`'s record, and sees that the file ends as it was kept (its trailer's sums
  // are the record's), without a byte of it inflated: what read() says of it, but that a
  // version damaged inside passes.
  bool look(const Version& version, VersionRecord& record, bool& recordRead,
            std::string& why) const;

  // Keeps the bytes of `source` as the newest version, with `record` (whose bytes and crc32 it
  // fills in), synced before it is named. False, with why in `why`, when it could not; nothing
  // is kept then. On true, `name` is the version's file.
  bool keep(const ByteSource& source, VersionRecord record, std::string& name, std::string& why);
  // Removes the version `name` that keep() made.
  void drop(const std::string& name);
  // Drops the oldest versions beyond the bounds.
  void trim();

 private:
  // Reads `version` through `reading`, which reads the open file's comment and what more it
  // reads of it: true when that found it whole and its record was read (see read()).
  using Reading = std::function<gzip_file::Read(int fd, std::string& comment)>;
  bool readWith(const Version& version, const Reading& reading, VersionRecord& record,
                bool& recordRead, std::string& why) const;

  std::filesystem::path filePath_;
  HistoryFolder folder_;
};

#endif  // COURSES_HISTORY_HISTORY_H_
