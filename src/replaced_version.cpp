#include "replaced_version.h"

#include <ctime>
#include <new>

#include "data_file.h"
#include "data_folder.h"
#include "file_io.h"
#include "fingerprint.h"
#include "history.h"
#include "memory_input.h"
#include "school.h"
#include "terminal.h"

namespace {

// The first `size` bytes of the file that `now` looked at, read again through a descriptor
// of that very file; false when they cannot be.
bool readListBytes(const DataFolder& folder, const DataFileNow& now, std::string& bytes,
                   uint64_t& fileSize) {
  int fd = -1;
  FileFacts facts;
  if (folder.openFile(false, fd, facts) != DataFolder::Open::kOpened) return false;
  bool read = facts.sameFile(now.facts) && now.listSize <= facts.size;
  if (read) {
    fileSize = facts.size;
    bytes.resize(static_cast<size_t>(now.listSize));
    for (size_t at = 0; read && at < bytes.size();) {
      const long long got = file_io::readSome(fd, &bytes[at], bytes.size() - at);
      read = got > 0;
      at += read ? static_cast<size_t>(got) : 0;
    }
  }
  file_io::closeQuietly(fd);
  return read;
}

// True when the look found the file to hold exactly `newBytes`, which then need not be read
// again: the save that keeps a list as it was, the most common of all, costs a hash.
bool sameAsLooked(const DataFileNow& now, std::string_view newBytes) {
  if (now.list == nullptr || now.facts.size != now.list->size) return false;
  Fingerprint fingerprint;
  fingerprint.add(newBytes.data(), newBytes.size());
  return fingerprint == now.list->fingerprint;
}

}  // namespace

ReplacedVersion::ReplacedVersion(const DataFolder& folder, const DataFileNow& now,
                                 std::string_view newBytes, const School& written,
                                 VersionRecord::Kind kind, std::ostream& out) {
  if (now.state == DataFileNow::State::kGone) return;  // nothing is replaced
  if (sameAsLooked(now, newBytes)) return;             // the very bytes: nothing is replaced
  std::string oldBytes;
  uint64_t fileSize = 0;
  std::filesystem::path where;  // the folder that could not take it, if that was why
  std::string why;
  bool kept = false;
  try {
    if (!readListBytes(folder, now, oldBytes, fileSize)) {
      why = "the list could not be read again";
    } else if (oldBytes == newBytes && fileSize == oldBytes.size()) {
      return;  // the same bytes: nothing is replaced
    } else {
      kept = keep(folder, oldBytes, written, kind, where, why);
    }
  } catch (const std::bad_alloc&) {
    // The save itself may still fit: the version is the one thing given up.
    why = "there was not memory enough for it";
  }
  if (!kept) {
    history_.reset();
    out << "No earlier version of vemo2.txt was kept: ";
    if (!where.empty()) out << ShownPath{where} << ' ';
    out << why << '\n';
  }
}

bool ReplacedVersion::keep(const DataFolder& folder, std::string_view oldBytes,
                           const School& written, VersionRecord::Kind kind,
                           std::filesystem::path& where, std::string& why) {
  history_ = std::make_unique<History>(folder.filePath());
  if (history_->open(true, where, why) != HistoryFolder::Open::kOpened) return false;
  VersionRecord record;
  record.replaced = static_cast<int64_t>(std::time(nullptr));
  record.user = HistoryFolder::userName();
  record.kind = kind;
  std::string failure;
  MemoryInput in(oldBytes);
  const std::unique_ptr<School> old = School::read(in, failure);
  record.loads = old != nullptr;
  if (old != nullptr) {
    record.size = ListSize::of(*old);
    record.changes = ListChanges::between(*old, written);
  }
  where = history_->location();
  return history_->keep(oldBytes, record, kept_, why);
}

ReplacedVersion::~ReplacedVersion() {
  if (history_ != nullptr && !kept_.empty()) history_->drop(kept_);
}

void ReplacedVersion::saved() {
  if (history_ == nullptr) return;
  kept_.clear();
  history_->trim();
}
