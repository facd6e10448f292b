/*
 * Keeps numbered gzip versions of one file in a folder, lists them newest first, reads them back
 * and removes old ones. open() opens folder_, through which the other methods reach the files.
 * keep() stores a version whose header carries a record with the length and CRC-32 of its bytes;
 * look() and read() both go through readWith() and then check what they found against that record.
 * keep() does not thin out the history: trim() is a separate call.
 */
#include "history/history.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "base/messages.h"
#include "files/file_io.h"
#include "history/gzip_file.h"

namespace {

constexpr char kSuffix[] = ".txt.gz";
// Does not end in kSuffix, so sequenceOf() gives 0 for it and versions() never lists a file still
// being written.
constexpr char kBeingKept[] = "new.txt.gz.part";

// The sequence number of a version's file name ("000012.txt.gz"), or 0 for any other name.
uint64_t sequenceOf(const std::string& name) {
  // Wraps round for a name shorter than the suffix, so the length test must come first in the
  // condition below. At most 18 digits are taken, which a uint64_t holds without overflow.
  const size_t digits = name.size() - (sizeof kSuffix - 1);
  if (name.size() <= sizeof kSuffix - 1 || name.compare(digits, std::string::npos, kSuffix) != 0 ||
      digits > 18) {
    return 0;
  }
  uint64_t sequence = 0;
  for (size_t i = 0; i < digits; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    sequence = sequence * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  return sequence;
}

std::string nameOf(uint64_t sequence) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu%s", static_cast<unsigned long long>(sequence), kSuffix);
  return name;
}

uint32_t crc32Of(std::string_view bytes) { return gzip_file::crcOf(0, bytes.data(), bytes.size()); }

const char* whyNotWhole(gzip_file::Read read) {
  switch (read) {
    case gzip_file::Read::kCut:
      return messages::tr("the file is cut short");
    case gzip_file::Read::kDamaged:
    case gzip_file::Read::kLonger:
      return messages::tr("the file is damaged");
    case gzip_file::Read::kUnreadable:
    case gzip_file::Read::kWhole:
      break;
  }
  return messages::tr("the file cannot be read");
}

// The most bytes that a version whose header holds `comment` may hold: its record's length
// and one byte more, which shows it is longer; none where there is no record.
uint64_t mostBytes(const std::string& comment) {
  VersionRecord record;
  return VersionRecord::fromText(comment, record) ? record.bytes + 1 : 0;
}

}  // namespace

History::History(std::filesystem::path filePath) : filePath_(std::move(filePath)) {}

HistoryFolder::Open History::open(bool make, std::filesystem::path& where, std::string& why) {
  return folder_.open(filePath_, make, where, why);
}

std::vector<History::Version> History::versions() const {
  std::vector<Version> versions;
  for (const HistoryFolder::Entry& entry : folder_.files()) {
    const uint64_t sequence = sequenceOf(entry.name);
    if (sequence != 0) versions.push_back({entry.name, sequence, entry.size});
  }
  // By number, not by name: past six digits, "1000000.txt.gz" would sort before "999999.txt.gz" as
  // text.
  std::sort(versions.begin(), versions.end(),
            [](const Version& a, const Version& b) { return a.sequence > b.sequence; });
  return versions;
}

bool History::readWith(const Version& version, const Reading& reading, VersionRecord& record,
                       bool& recordRead, std::string& why) const {
  recordRead = false;
  const int fd = folder_.openToRead(version.name);
  if (fd < 0) {
    why = messages::tr("the file cannot be opened");
    return false;
  }
  std::string comment;
  gzip_file::Read read;
  {
    const file_io::Closer opened(fd);
    read = reading(fd, comment);
  }
  // Parsed before the verdict on the file is looked at, so a caller can have the record of a
  // damaged version: recordRead may be true when the result is false.
  recordRead = VersionRecord::fromText(comment, record);
  if (!recordRead && read == gzip_file::Read::kLonger) {
    why = messages::tr("its record cannot be read");  // which tells how long it may be
    return false;
  }
  if (read != gzip_file::Read::kWhole) {
    why = whyNotWhole(read);
    return false;
  }
  if (!recordRead) {
    why = messages::tr("its record cannot be read");
    return false;
  }
  return true;
}

// Inflates nothing: the trailer is compared with the record. The trailer holds the length modulo
// 2^32, hence the cast: a record of 5368709120 bytes matches a trailer that says 1073741824.
bool History::look(const Version& version, VersionRecord& record, bool& recordRead,
                   std::string& why) const {
  gzip_file::Trailer trailer;
  const Reading reading = [&](int fd, std::string& comment) {
    return gzip_file::look(fd, version.fileSize, comment, trailer);
  };
  if (!readWith(version, reading, record, recordRead, why)) return false;
  // A file cut short ends in other bytes than the sums it was kept with.
  if (trailer.crc32 != record.crc32 || trailer.size != static_cast<uint32_t>(record.bytes)) {
    why = whyNotWhole(gzip_file::Read::kCut);
    return false;
  }
  return true;
}

bool History::read(const Version& version, VersionRecord& record, bool& recordRead,
                   std::string* bytes, std::string& why) const {
  const Reading reading = [&](int fd, std::string& comment) {
    return gzip_file::read(fd, version.fileSize, comment, bytes, mostBytes);
  };
  if (!readWith(version, reading, record, recordRead, why)) return false;
  // The length matters too: mostBytes() lets one byte more through, so for a record of 100 bytes a
  // stream of 101 can arrive here as kWhole.
  if (bytes != nullptr && (bytes->size() != record.bytes || crc32Of(*bytes) != record.crc32)) {
    why = messages::tr("its bytes are not those it was kept with");
    return false;
  }
  return true;
}

// Runs `source` twice, to count and then to compress, so it must give the same bytes both times or
// the record will not match them.
bool History::keep(const ByteSource& source, VersionRecord record, std::string& name,
                   std::string& why) {
  const std::vector<Version> kept = versions();
  name = nameOf(kept.empty() ? 1 : kept.front().sequence + 1);
  // The record, which the header holds, counts the bytes before they are compressed: a first
  // pass over them.
  uint32_t crc = 0;
  record.bytes = 0;
  const ByteSink count = [&](const char* data, size_t size) {
    crc = gzip_file::crcOf(crc, data, size);
    record.bytes += size;
    return true;
  };
  if (!source(count)) {
    why = messages::tr("the list could not be read again");
    return false;
  }
  record.crc32 = crc;
  const int fd = folder_.create(kBeingKept);
  if (fd < 0) {
    why = messages::tr("takes no new file");
    return false;
  }
  bool written = false;
  try {
    written = gzip_file::write(fd, source, record.text(), static_cast<uint32_t>(record.replaced)) &&
              file_io::sync(fd);
  } catch (const std::bad_alloc&) {
    file_io::closeQuietly(fd);  // nothing half kept stays
    folder_.remove(kBeingKept);
    throw;
  }
  // close() stands first so that the descriptor is closed even when writing failed.
  if (!file_io::close(fd) || !written) {
    folder_.remove(kBeingKept);
    why = messages::tr("could not take it (is the disk full?)");
    return false;
  }
  // Only now, written, synced and closed, does the file get a name that versions() lists.
  if (!folder_.rename(kBeingKept, name)) {
    folder_.remove(kBeingKept);
    why = messages::tr("could not name it");
    return false;
  }
  return true;
}

void History::drop(const std::string& name) { folder_.remove(name); }

void History::trim() {
  const std::vector<Version> kept = versions();
  uint64_t total = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    total += kept[i].fileSize;
    // The newest always stays, however large. `total` also counts files already removed, so once
    // it passes the limit all older ones go: with a limit of 100, sizes 60, 30, 20, 5 lose the
    // last two.
    if (i > 0 && (i >= kMostVersions || total > kMostBytes)) folder_.remove(kept[i].name);
  }
}
