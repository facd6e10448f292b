#include "save/list_save.h"

#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/chunk_buffer.h"
#include "base/fingerprint.h"
#include "base/messages.h"
#include "files/backup_folder.h"
#include "files/data_folder.h"
#include "list/addition.h"
#include "list/list_output.h"
#include "list/school.h"
#include "save/data_file.h"
#include "save/file_replacer.h"
#include "save/replaced_version.h"
#include "save/save_lock.h"
#include "text/terminal.h"

namespace {

using messages::say;

#ifdef _WIN32
const char kLineEnd[] = "\r\n";  // every line of the data file ends so there
#else
const char kLineEnd[] = "\n";
#endif

const char kOutOfMemory[] = "Cannot save vemo2.txt: out of memory; it is as it was!!\n";

// What a save writes over the data file: a school from its records, or bytes as they are; and
// the record of the list it replaces (the save's kind, what that list holds, what this save
// changes of it).
struct NewList {
  const School* school = nullptr;
  std::string_view bytes;  // when `school` is null
  VersionRecord replaced;
  // False where the new list cannot be the bytes the file holds: a list that loaded, with
  // records added, never writes as the bytes it was loaded from.
  bool mayBeSame = true;
  // Where no file stands at the name: what the list that stood there once had.
  const FileFacts* was = nullptr;
};

// The record of the version that `list` replaces, in the file that the look `now` found in
// `folder`: with where it was.
VersionRecord recordOf(const NewList& list, const DataFolder& folder, const DataFileNow& now) {
  VersionRecord record = list.replaced;
  record.knowsFolder = folder.identity(record.folderDevice, record.folderIndex);
  record.knowsAccess = true;
  record.mode = now.facts.mode;
  record.group = now.facts.group;
  return record;
}

// Writes `list` through `file`, opened here: kDone when every byte reached it.
FileReplacer::Result writeNewList(const NewList& list, FileReplacer& file) {
  FileReplacer::Result result = file.open();
  if (result != FileReplacer::Result::kDone) return result;
  file.willReplace();  // a list that the file held already was found so before
  std::streambuf& out = file.buffer();
  if (list.school != nullptr) {
    ListOutput lines(out, kLineEnd);
    list.school->write(lines);
    if (!lines.finish()) return FileReplacer::Result::kCannotWrite;
  } else {
    const auto size = static_cast<std::streamsize>(list.bytes.size());
    if (out.sputn(list.bytes.data(), size) != size) return FileReplacer::Result::kCannotWrite;
  }
  return file.finishWriting();
}

// Sums up the bytes written through it, and writes them nowhere.
class Summing : public ChunkBuffer {
 public:
  const Fingerprint& sum() {
    drain();
    return sum_;
  }

 protected:
  void take(const char* data, size_t size) override { sum_.add(data, size); }

 private:
  Fingerprint sum_;
};

// True when `list` would write exactly the bytes that the look `now` found the file to hold:
// the save that keeps a list as it was, the most common of all, then writes nothing.
bool writesAsLooked(const NewList& list, const DataFileNow& now) {
  if (!list.mayBeSame || now.list == nullptr || now.facts.size != now.list->size) return false;
  Summing summed;
  if (list.school != nullptr) {
    ListOutput lines(summed, kLineEnd);
    list.school->write(lines);
    if (!lines.finish()) return false;
  } else {
    const auto size = static_cast<std::streamsize>(list.bytes.size());
    if (summed.sputn(list.bytes.data(), size) != size) return false;
  }
  return summed.sum() == now.list->fingerprint;
}

// The save of a list that the file holds already, which writes nothing, and still meets a full
// disk as one that writes would (it would need room for the list beside it): true, or false
// after saying so.
bool keepAsItIs(const DataFolder& folder, const DataFileNow& now, std::ostream& out) {
  if (!folder.hasRoomFor(now.facts.size)) {
    say(out, "Cannot write vemo2.txt!!\n");
    return false;
  }
  FileReplacer::removeStaleBackup(folder);  // the file holds the whole list
  return true;
}

// Tells why the save failed with `result` through `used`.
void reportFailure(FileReplacer::Result result, const FileReplacer& used, std::ostream& out) {
  switch (result) {
    case FileReplacer::Result::kDone:
      break;
    case FileReplacer::Result::kCannotCreate:
    case FileReplacer::Result::kSwapRefused:
      out << "Cannot open vemo2.txt for writing!!\n";
      break;
    case FileReplacer::Result::kCannotWrite:
      say(out, "Cannot write vemo2.txt!!\n");
      if (!used.backupPath().empty()) {
        say(out, "A copy of the old list is in {1}\n", ShownPath{used.backupPath()});
      }
      break;
    case FileReplacer::Result::kNoPrivateFolder:
      say(out, "Cannot save vemo2.txt in place: no private folder for its backup: {1} {2}!!\n",
          ShownPath{BackupFolder::location()}, used.whyNoPrivateFolder());
      break;
    case FileReplacer::Result::kReplacedMeanwhile:
      say(out, "Cannot save vemo2.txt: another file was put in its place during the save!!\n");
      break;
    case FileReplacer::Result::kLeftAside:
      say(out,
          "Cannot save vemo2.txt: the system took the old file away but did not put the new one "
          "in its place; the new list is kept as {1}!!\n",
          ShownPath{used.leftAsidePath()});
      break;
  }
}

// Writes `list` over the data file of `folder` safely, keeping the list it replaces first, and
// reports a failure. `now` is how the save found the file; `lock` is the save lock, held. True
// when the file holds the new list.
bool writeDataFile(const DataFolder& folder, const DataFileNow& now, const SaveLock& lock,
                   const NewList& list, std::ostream& out) {
  // Under a lock that keeps every other save out, a temporary file is no other copy's.
  if (lock.excludesOthers()) folder.removeLeftovers();
  if (writesAsLooked(list, now)) return keepAsItIs(folder, now, out);
  const bool looked = now.state != DataFileNow::State::kGone;
  FileReplacer file(folder, looked ? &now.facts : nullptr, now.listSize);
  if (!looked && list.was != nullptr) file.madeLike(*list.was);
  FileReplacer::Result result = writeNewList(list, file);
  // A write that failed: the commit puts the old bytes back, and keeps their copy.
  if (result == FileReplacer::Result::kCannotWrite) result = file.commit();
  std::unique_ptr<ReplacedVersion> version;
  if (result == FileReplacer::Result::kDone && looked) {
    const ByteSource replaced = [&file](const ByteSink& sink) { return file.readReplaced(sink); };
    version = std::make_unique<ReplacedVersion>(folder.keyPath(), replaced,
                                                recordOf(list, folder, now), out);
  }
  if (result == FileReplacer::Result::kDone) result = file.commit();
  std::unique_ptr<FileReplacer> inPlace;
  if (result == FileReplacer::Result::kSwapRefused) {
    // The file cannot be swapped as it is: its own bytes are written over, as where a swap
    // would not keep what the file has.
    inPlace = std::make_unique<FileReplacer>(folder, &now.facts, now.listSize,
                                             FileReplacer::Way::kInPlace);
    result = writeNewList(list, *inPlace);
    if (result == FileReplacer::Result::kDone || result == FileReplacer::Result::kCannotWrite) {
      result = inPlace->commit();
    }
  }
  if (result == FileReplacer::Result::kDone) {
    if (version != nullptr) version->saved();
    return true;
  }
  // The old file is gone: its version is the one copy of the list it held.
  if (result == FileReplacer::Result::kLeftAside && version != nullptr) version->saved();
  reportFailure(result, inPlace != nullptr ? *inPlace : file, out);
  return false;
}

// Takes `lock`, saying so when that means a wait; false, after saying so, when another copy
// held it too long.
bool takeSaveLock(SaveLock& lock, std::ostream& out) {
  if (lock.take(std::chrono::seconds(1))) return true;
  say(out, "Waiting for another copy of the program to finish saving vemo2.txt ...\n");
  out.flush();
  if (lock.take(std::chrono::seconds(29))) return true;
  say(out, "Cannot save vemo2.txt: another copy has held its lock for 30 seconds; try again!!\n");
  return false;
}

// True, after saying why, when the look `now` found something at the data file's name that a
// save may not write over, or cannot read.
bool reportNoListFile(const DataFileNow& now, std::ostream& out) {
  switch (now.state) {
    case DataFileNow::State::kNotAFile:
      // A folder, or a link that was not there at start: no list to write over.
      out << "Cannot open vemo2.txt for writing!!\n";
      return true;
    case DataFileNow::State::kUnreadable:
      out << "Cannot open vemo2.txt!!\n";
      return true;
    default:
      return false;
  }
}

// The record of a list that `school`, as it stands, holds with `additions` made on it: what
// the list held before them, and them as what the save changes.
VersionRecord beforeAdditions(const School& school, const std::vector<Addition>& additions,
                              VersionRecord::Kind kind) {
  VersionRecord record;
  record.kind = kind;
  record.size = ListSize::of(school);
  for (const Addition& addition : additions) {
    const auto k = static_cast<size_t>(
        addition.kind == Addition::Kind::kTeacher ? RecordKind::kTeacher : RecordKind::kCourse);
    --record.size.count[k];
    ++record.changes.count[k].added;
  }
  return record;
}

// The line that tells why `addition` could not be carried over to a newer file.
std::string notCarriedOver(const Addition& addition, Addition::Outcome outcome) {
  using messages::tr;
  const std::string line =
      addition.kind == Addition::Kind::kTeacher
          ? tr("Not added: teacher {1} to {2}", {addition.name, addition.unitName})
          : tr("Not added: course {1} ({2}) to {3}",
               {addition.name, addition.code, addition.unitName});
  switch (outcome) {
    case Addition::Outcome::kKnownTeacher:
      return tr("{1}: the list has a teacher of that name by now.\n", {line});
    case Addition::Outcome::kUnknownTeacher:
      return tr("{1}: the list has no teacher {2} now.\n", {line, addition.teacherName});
    default:
      return tr("{1}: the list has no such department or institute now.\n", {line});
  }
}

// Saves `current`, the newer list that the file holds, with the additions of `school` made on
// it.
bool saveOnto(const School& school, School& current, const DataFolder& folder,
              const DataFileNow& now, const SaveLock& lock, std::ostream& out) {
  // Said once the file holds them; made before, so that saying it needs no memory.
  std::string told = messages::tr(
      "vemo2.txt had changed since it was read; this run's additions were added to it.\n");
  std::vector<Addition> taken;
  for (const Addition& addition : school.additions()) {
    const Addition::Outcome outcome = current.take(addition);
    if (outcome == Addition::Outcome::kAdded) {
      taken.push_back(addition);
    } else {
      told += notCarriedOver(addition, outcome);
    }
  }
  NewList list;
  list.school = &current;
  list.replaced = beforeAdditions(current, taken, VersionRecord::Kind::kMerge);
  list.mayBeSame = taken.empty();
  if (!writeDataFile(folder, now, lock, list, out)) return false;
  out.write(told.data(), static_cast<std::streamsize>(told.size()));
  return true;
}

bool saveMenuUnguarded(const School& school, std::ostream& out) {
  // A school that was not read from a data folder saves to the current working directory's.
  // The folder is opened once: opening it again would look at the file outside the lock.
  std::unique_ptr<DataFolder> here;
  if (school.dataFolder() == nullptr) here = std::make_unique<DataFolder>(kDataFileName);
  const DataFolder& folder = here != nullptr ? *here : *school.dataFolder();
  // Held to the end of the save: what is on disk cannot change between the look and the write.
  SaveLock lock(folder);
  if (!takeSaveLock(lock, out)) return false;
  DataFileNow now = lookAtDataFile(folder, school.listBytes());
  switch (now.state) {
    case DataFileNow::State::kAsLoaded:
    case DataFileNow::State::kGone: {
      NewList list;
      list.school = &school;
      list.replaced = beforeAdditions(school, school.additions(), VersionRecord::Kind::kMenu);
      list.mayBeSame = school.additions().empty();
      return writeDataFile(folder, now, lock, list, out);
    }
    case DataFileNow::State::kNotAFile:
    case DataFileNow::State::kUnreadable:
      return !reportNoListFile(now, out);
    case DataFileNow::State::kChanged:
      break;
  }
  // Another copy saved it, or a person changed it: this run's additions go onto that list.
  std::string failure;
  std::unique_ptr<School> current = School::read(*now.changed, failure);
  const bool unreadable = now.changed->bad();
  now.changed.reset();  // closed before the swap, which some systems refuse over an open file
  if (unreadable) {
    out << "Cannot open vemo2.txt!!\n";
    return false;
  }
  if (current == nullptr) {
    say(out, "Cannot read vemo2.txt: {1}\n", failure);
    return false;
  }
  now.listSize = current->listBytes().size;
  now.list = &current->listBytes();
  return saveOnto(school, *current, folder, now, lock, out);
}

// How the data file of `folder` stands for a restore, which replaces whatever list is there:
// its list's own bytes, or all of it where it holds no list that loads. `there` is that list,
// when it loads.
DataFileNow lookAtWholeFile(const DataFolder& folder, std::unique_ptr<School>& there) {
  ListBytes none;
  none.endsLine = false;  // so that any byte in the file makes it another list
  DataFileNow now = lookAtDataFile(folder, none);
  if (now.state != DataFileNow::State::kChanged) return now;
  std::string failure;
  there = School::read(*now.changed, failure);
  if (now.changed->bad()) {
    there.reset();
    now.state = DataFileNow::State::kUnreadable;
    return now;
  }
  now.listSize = there != nullptr ? there->listBytes().size : now.facts.size;
  now.list = there != nullptr ? &there->listBytes() : nullptr;
  now.changed.reset();
  now.state = DataFileNow::State::kAsLoaded;
  return now;
}

}  // namespace

namespace list_save {

bool saveMenu(const School& school, std::ostream& out) {
  try {
    return saveMenuUnguarded(school, out);
  } catch (const std::bad_alloc&) {
    // Everything on the way has been undone: the new file is gone, or the old bytes are back.
    out << kOutOfMemory;
    return false;
  }
}

Edit saveEdit(const School& edited, const School& loaded, const ListChanges& changes,
              std::ostream& out) {
  try {
    const DataFolder& folder = *loaded.dataFolder();
    SaveLock lock(folder);
    if (!takeSaveLock(lock, out)) return Edit::kFailed;
    const DataFileNow now = lookAtDataFile(folder, loaded.listBytes());
    if (now.state != DataFileNow::State::kAsLoaded) return Edit::kChanged;
    NewList list;
    list.school = &edited;
    list.replaced.kind = VersionRecord::Kind::kEdit;
    list.replaced.size = ListSize::of(loaded);
    list.replaced.changes = changes;
    return writeDataFile(folder, now, lock, list, out) ? Edit::kSaved : Edit::kFailed;
  } catch (const std::bad_alloc&) {
    out << kOutOfMemory;
    return Edit::kFailed;
  }
}

bool restore(const DataFolder& folder, std::string_view bytes, const School& version,
             const VersionRecord& kept, std::ostream& out) {
  try {
    SaveLock lock(folder);
    if (!takeSaveLock(lock, out)) return false;
    std::unique_ptr<School> there;
    const DataFileNow now = lookAtWholeFile(folder, there);
    if (reportNoListFile(now, out)) return false;
    NewList list;
    list.bytes = bytes;
    list.replaced.kind = VersionRecord::Kind::kRestore;
    list.replaced.loads = there != nullptr;
    FileFacts was;
    was.mode = kept.mode;
    was.group = kept.group;
    if (kept.knowsAccess) list.was = &was;
    if (there != nullptr) {
      list.replaced.size = ListSize::of(*there);
      list.replaced.changes = ListChanges::between(*there, version);
    }
    return writeDataFile(folder, now, lock, list, out);
  } catch (const std::bad_alloc&) {
    out << kOutOfMemory;
    return false;
  }
}

}  // namespace list_save
