#include "options/history_options.h"

#include <dtl.hpp>

#include <ctime>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "base/memory_input.h"
#include "base/messages.h"
#include "base/string_output.h"
#include "edit/text_form.h"
#include "edit/text_merge.h"
#include "files/data_folder.h"
#include "history/history.h"
#include "list/school.h"
#include "options/list_report.h"
#include "save/list_loading.h"
#include "save/list_save.h"
#include "text/big5_text.h"
#include "text/terminal.h"

namespace {

using messages::say;

// The lines of text around a change that a listing shows, as diff -u does.
constexpr size_t kContext = 3;
// Beyond these, two versions differ too much for a listing to help: the summary says it.
constexpr size_t kMostLinesCompared = 200000;
constexpr long long kMostLinesListed = 5000;

// The kept versions of the list in the current working directory.
struct Kept {
  std::unique_ptr<History> history;
  std::vector<History::Version> versions;
};

// Opens the history of the list; false, after saying why, when it cannot be read. A history
// that was never made has no versions.
bool openHistory(Kept& kept, std::ostream& err) {
  const DataFolder folder(kDataFileName);
  kept.history = std::make_unique<History>(folder.keyPath());
  std::filesystem::path where;
  std::string why;
  switch (kept.history->open(false, where, why)) {
    case HistoryFolder::Open::kOpened:
      kept.versions = kept.history->versions();
      return true;
    case HistoryFolder::Open::kMissing:
      return true;
    case HistoryFolder::Open::kRefused:
      break;
  }
  say(err, "Cannot read the earlier versions of vemo2.txt: {1} {2}\n", ShownPath{where}, why);
  return false;
}

// Tells that `option` was given something else than a version's number.
void sayNotANumber(const char* option, std::ostream& err) {
  say(err,
      "courses: {1} takes the number of a version, 1 for the newest (see courses --history); "
      "see courses --help\n",
      option);
}

// The version's number from `text` ("1" is the newest); false when it is not a number from 1.
bool numberOf(const std::string& text, size_t& number) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  number = std::stoul(text);
  return number > 0;
}

// The version `number` of `kept`, or null after saying that there is none.
const History::Version* versionNumbered(const Kept& kept, size_t number, std::ostream& err) {
  if (number <= kept.versions.size()) return &kept.versions[number - 1];
  if (kept.versions.empty()) {
    say(err, "No version {1} of vemo2.txt is kept: there is none\n", number);
  } else {
    say(err, "No version {1} of vemo2.txt is kept: the oldest is {2}\n", number,
        kept.versions.size());
  }
  return nullptr;
}

// "2026-12-17 14:03:05", in the local time zone.
std::string whenOf(int64_t seconds) {
  const std::string when = localTime(seconds, "%Y-%m-%d %H:%M:%S");
  return when.empty() ? messages::tr("(an unknown time)") : when;
}

// "2026-12-17 14:03:05  by alice, an edit".
std::string whenAndWho(const VersionRecord& record) {
  return messages::tr("{1}  by {2}, {3}", {whenOf(record.replaced), record.user,
                                           VersionRecord::kindWords(record.kind)});
}

// The line of `--history` for the version `number`, whose record and reading are given.
std::string versionLine(size_t number, const VersionRecord& record, bool recordRead, bool whole,
                        const std::string& why) {
  std::string line = std::to_string(number) + "  ";
  if (recordRead) line += whenAndWho(record) + ": ";
  if (!whole) return line + messages::tr("cannot be read whole: {1}", {why});
  if (!record.loads) return line + messages::tr("held a list that does not load");
  return line + messages::tr("held {1}; {2}", {record.size.words(), record.changes.words()});
}

// The line of `--history` for the version `number`, looked at to see that it ends as it was
// kept.
std::string versionLine(size_t number, const Kept& kept) {
  VersionRecord record;
  bool recordRead = false;
  std::string why;
  const bool whole = kept.history->look(kept.versions[number - 1], record, recordRead, why);
  return versionLine(number, record, recordRead, whole, why);
}

// A version read whole, and the list it holds.
struct ReadVersion {
  VersionRecord record;
  std::string bytes;
  std::unique_ptr<School> school;
};

// Reads version `number` whole and loads its list; false, after saying why `what` cannot be
// done ("Cannot restore"), when it is not whole or not a list.
bool readVersion(const Kept& kept, size_t number, const char* what, ReadVersion& read,
                 std::ostream& err) {
  bool recordRead = false;
  std::string why;
  if (!kept.history->read(kept.versions[number - 1], read.record, recordRead, &read.bytes, why)) {
    say(err, "{1} version {2} of vemo2.txt: it cannot be read whole: {3}\n", what, number, why);
    return false;
  }
  MemoryInput in(read.bytes);
  read.school = School::read(in, why);
  if (read.school == nullptr) {
    say(err, "{1} version {2} of vemo2.txt: it is not a list that loads: {3}\n", what, number, why);
    return false;
  }
  return true;
}

// `line` of the text form (UTF-8) in the program's Big5: the text form holds only names that
// come back the same.
std::string big5Of(std::string_view line, Big5Text& big5) {
  std::string bytes;
  if (!big5.append(line, bytes)) bytes = std::string(line);
  return bytes;
}

// "3,4" of a hunk's header for `count` lines from line `first`, as diff -u writes it: "3" for
// one line, and the line before for none.
std::string rangeOf(long long first, long long count) {
  if (count == 1) return std::to_string(first);
  return std::to_string(count == 0 ? first - 1 : first) + ',' + std::to_string(count);
}

// Writes the edit script `script` of two texts' lines as diff -u's hunks: each change with up
// to kContext common lines around it, changes closer than twice that in one hunk. `offset`:
// the lines both texts share before the script's first.
template <class Script>
void printHunks(const Script& script, size_t offset, std::ostream& out) {
  Big5Text big5(Big5Text::Direction::kFromUtf8);
  const auto changed = [&](size_t i) { return script[i].second.type != dtl::SES_COMMON; };
  // How many lines of each text come before each step of the script.
  std::vector<long long> seenBefore(script.size() + 1), seenAfter(script.size() + 1);
  for (size_t i = 0; i < script.size(); ++i) {
    seenBefore[i + 1] = seenBefore[i] + (script[i].second.type != dtl::SES_ADD);
    seenAfter[i + 1] = seenAfter[i] + (script[i].second.type != dtl::SES_DELETE);
  }
  for (size_t i = 0; i < script.size();) {
    if (!changed(i)) {
      ++i;
      continue;
    }
    // The hunk runs from kContext lines before this change to kContext after its last one.
    const size_t first = i >= kContext ? i - kContext : 0;
    size_t last = i;  // its last change
    for (size_t j = i; j < script.size() && j <= last + 2 * kContext + 1; ++j) {
      if (changed(j)) last = j;
    }
    const size_t end = std::min(script.size(), last + 1 + kContext);
    long long before = 0, after = 0;  // the hunk's lines of each text
    for (size_t j = first; j < end; ++j) {
      before += script[j].second.type != dtl::SES_ADD;
      after += script[j].second.type != dtl::SES_DELETE;
    }
    const auto shift = static_cast<long long>(offset);
    out << "@@ -" << rangeOf(shift + seenBefore[first] + 1, before) << " +"
        << rangeOf(shift + seenAfter[first] + 1, after) << " @@\n";
    for (size_t j = first; j < end; ++j) {
      const auto type = script[j].second.type;
      out << (type == dtl::SES_ADD      ? '+'
              : type == dtl::SES_DELETE ? '-'
                                        : ' ')
          << big5Of(script[j].first, big5) << '\n';
    }
    i = end;
  }
}

// The lines of two texts (each line ended by LF) that lie between the whole lines both share at
// their start and at their end, and kContext lines of those on either side: in `middleA` and
// `middleB`, with the number of lines before them in `start`. Found by their bytes, so that the
// lines of the rest are never split, however long the texts.
void middleLines(std::string_view a, std::string_view b, std::vector<std::string_view>& middleA,
                 std::vector<std::string_view>& middleB, size_t& start) {
  const size_t shorter = std::min(a.size(), b.size());
  size_t head = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first -
                                    a.begin());
  head = head == 0 ? 0 : a.rfind('\n', head - 1) + 1;  // back to a line's start (npos + 1 is 0)
  size_t tail = 0;  // the bytes both share at their end, after `head`
  while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  // The shared end starts a line in both texts only after a line end inside it.
  const bool aligned = (tail == a.size() - head || a[a.size() - 1 - tail] == '\n') &&
                       (tail == b.size() - head || b[b.size() - 1 - tail] == '\n');
  if (!aligned) {
    const size_t lineEnd = a.find('\n', a.size() - tail);
    tail = lineEnd == std::string_view::npos ? 0 : a.size() - lineEnd - 1;
  }
  // kContext whole lines more on either side: a line start after a line end, or the text's.
  for (size_t i = 0; i < kContext && head > 0; ++i) {
    head = head < 2 ? 0 : a.rfind('\n', head - 2) + 1;
  }
  for (size_t i = 0; i < kContext && tail > 0; ++i) {
    const size_t lineEnd = a.find('\n', a.size() - tail);
    tail = lineEnd == std::string_view::npos ? 0 : a.size() - lineEnd - 1;
  }
  start = static_cast<size_t>(std::count(a.begin(), a.begin() + head, '\n'));
  middleA = text_merge::linesOf(a.substr(head, a.size() - tail - head));
  middleB = text_merge::linesOf(b.substr(head, b.size() - tail - head));
}

// Lists, as diff -u does, the lines of `before` that `after` has not and the reverse, each
// text starting after `skipped` lines that both share; false, with the number of lines at
// issue in `differing`, when they differ too much for a listing.
bool printDifference(const std::string& before, const std::string& after, size_t skipped,
                     std::ostream& out, size_t& differing) {
  std::vector<std::string_view> middleA, middleB;
  size_t start = 0;
  middleLines(before, after, middleA, middleB, start);
  differing = middleA.size() + middleB.size();
  if (differing > kMostLinesCompared) return false;
  dtl::Diff<std::string_view> diff(middleA, middleB);
  diff.compose();
  if (diff.getEditDistance() > kMostLinesListed) {
    differing = static_cast<size_t>(diff.getEditDistance());
    return false;
  }
  printHunks(diff.getSes().getSequence(), skipped + start, out);
  return true;
}

// Reads the version that an option's `text` names, whole, with its list, into `version`; 0
// when it did, or the option's exit status after saying why: 2 for a `text` that is not a
// version's number, 1 for a version that is not there or not whole. `what` says what cannot be
// done ("Cannot show").
int readNamedVersion(const char* option, const std::string& text, const char* what, Kept& kept,
                     size_t& number, ReadVersion& version, std::ostream& err) {
  if (!numberOf(text, number)) {
    sayNotANumber(option, err);
    return 2;
  }
  if (!openHistory(kept, err) || versionNumbered(kept, number, err) == nullptr) return 1;
  return readVersion(kept, number, what, version, err) ? 0 : 1;
}

}  // namespace

int listVersions(std::ostream& out, std::ostream& err) {
  Kept kept;
  if (!openHistory(kept, err)) return 1;
  if (kept.versions.empty()) say(out, "No earlier version of vemo2.txt is kept\n");
  for (size_t number = 1; number <= kept.versions.size(); ++number) {
    out << versionLine(number, kept) << '\n';
  }
  out.flush();
  return out ? 0 : 1;
}

int showVersion(const std::string& text, std::ostream& out, std::ostream& err) {
  Kept kept;
  size_t number = 0;
  ReadVersion version;
  const int status =
      readNamedVersion("--history", text, messages::tr("Cannot show"), kept, number, version, err);
  if (status != 0) return status;
  std::string().swap(version.bytes);  // its list is read: room for the list's own
  const std::unique_ptr<School> now = loadSchoolForOption(err);
  if (now == nullptr) return 1;
  say(out, "Version {1} (replaced {2} by {3}, {4}) against vemo2.txt now: {5}\n", number,
      whenOf(version.record.replaced), version.record.user,
      VersionRecord::kindWords(version.record.kind),
      ListChanges::between(*version.school, *now).words());
  // Only the lines where they differ, with their context: the rest is never made.
  std::string before, after;
  size_t skipped = 0;
  if (!TextForm::writeDifference(*version.school, *now, kContext, before, after, skipped)) {
    say(out, "Their lines cannot be shown: a name is not text that the text form holds\n");
  } else if (before == after) {
    say(out, "They hold the same text\n");
  } else {
    StringOutput listing;
    size_t differing = 0;
    listing << "--- version " << number << '\n' << "+++ vemo2.txt\n";
    if (printDifference(before, after, skipped, listing, differing)) {
      out << listing.text();
    } else {
      say(out, "They differ in {1} lines, too many to list\n", differing);
    }
  }
  out.flush();
  return out ? 0 : 1;
}

// True, after saying so, when the record of version `number` tells that it was kept from a
// list in another folder than `folder`, which stands at the list's path now: one made anew, or
// another user's put in its place.
bool fromAnotherFolder(size_t number, const VersionRecord& record, const DataFolder& folder,
                       std::ostream& err) {
  uint64_t device = 0, index = 0;
  if (!record.knowsFolder || !folder.identity(device, index) ||
      (device == record.folderDevice && index == record.folderIndex)) {
    return false;
  }
  say(err,
      "Version {1} of vemo2.txt was kept from a list in another folder: {2} was made anew or "
      "put in its place since\n",
      number, ShownPath{folder.filePath().parent_path()});
  return true;
}

int restoreVersion(const std::string& text, std::istream& in, bool typed, std::ostream& out,
                   std::ostream& err) {
  // Opened once: the question, the look and the save are all of this very folder.
  const DataFolder folder(kDataFileName);
  Kept kept;
  size_t number = 0;
  ReadVersion version;
  const int status = readNamedVersion("--restore", text, messages::tr("Cannot restore"), kept,
                                      number, version, err);
  if (status != 0) return status;
  if (fromAnotherFolder(number, version.record, folder, err) && !typed) {
    say(err, "vemo2.txt: nothing was restored\n");
    return 1;
  }
  if (typed) {
    err << versionLine(number, version.record, true, true, "") << '\n'
        << messages::tr("Restore vemo2.txt to this version? [y/N] ");
    err.flush();
    std::string answer;
    if (!std::getline(in, answer)) err << '\n';
    if (answer != "y" && answer != "Y") {
      say(err, "vemo2.txt: nothing was restored\n");
      return 1;
    }
  }
  const uint64_t newest = kept.versions.front().sequence;
  // Made before the restore: once the file holds the version, a lack of memory may make the
  // report say less, never that the restore failed.
  const std::string restored =
      messages::tr("vemo2.txt restored from version {1} ({2}): {3}",
                   {std::to_string(number), whenOf(version.record.replaced),
                    ListSize::of(*version.school).words()});
  if (!list_save::restore(folder, version.bytes, *version.school, version.record, err)) return 1;
  bool keptReplaced = false;
  try {
    const std::vector<History::Version> after = kept.history->versions();
    keptReplaced = !after.empty() && after.front().sequence > newest;
  } catch (const std::bad_alloc&) {
  }
  out << restored;
  if (keptReplaced) say(out, "; the list it replaced is kept as version 1");
  out << '\n';
  out.flush();
  return out ? 0 : 1;
}
