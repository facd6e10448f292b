/*
 * Turns a VersionRecord into lines of text and back. text() writes a fixed first line, then one
 * line per key with its value after a blank. fromText() checks that first line, looks each key up
 * with valueOf(), takes numbers apart with numbersOf(), and leaves the optional lines to
 * readWhere(). What text() writes and the two readers look for must stay in step: the keys, the
 * words for a kind and the order of numbers on a line.
 */
#include "history/version_record.h"

#include <cinttypes>
#include <cstdio>

#include "base/messages.h"

namespace {

constexpr char kFirstLine[] = "courses version record 1";
// In the order of Kind: text() indexes it by the kind's value, and fromText() casts the index
// found back to a Kind.
const char* const kKindNames[] = {"menu", "merge", "edit", "restore"};

// The value of the line `key value` in `text`, or false when there is no such line.
bool valueOf(std::string_view text, std::string_view key, std::string& value) {
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // The blank after the key must match too, so that "by" does not take the line "bytes 120". The
    // first line that fits wins.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ' ') {
      value = std::string(line.substr(key.size() + 1));
      return true;
    }
    start = end + 1;
  }
  return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Reads exactly `count` numbers, decimal and apart by blanks, from `value` into `numbers`.
// By hand, not through a string stream, which would take a lack of memory for a bad number.
bool numbersOf(const std::string& value, uint64_t* numbers, size_t count) {
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    while (at < value.size() && isBlank(value[at])) ++at;
    const size_t first = at;
    uint64_t number = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
      const auto digit = static_cast<uint64_t>(value[at] - '0');
      // Tested before multiplying, since unsigned overflow would wrap unseen: after
      // 1844674407370955161 a digit 5 still fits and gives UINT64_MAX, while a 6 is refused.
      if (number > (UINT64_MAX - digit) / 10) return false;
      number = number * 10 + digit;
    }
    // No digit at all, as in "-1" or a value that ran out, or a digit run ending in something
    // else, as in "12x".
    if (at == first || (at < value.size() && !isBlank(value[at]))) return false;
    numbers[i] = number;
  }
  while (at < value.size() && isBlank(value[at])) ++at;
  // A number too many fails as well: "1 2 3" is not two numbers.
  return at == value.size();
}

}  // namespace

const char* VersionRecord::kindWords(Kind kind) {
  switch (kind) {
    case Kind::kMenu:
      return messages::tr("the menu's save");
    case Kind::kMerge:
      return messages::tr("a merge");
    case Kind::kEdit:
      return messages::tr("an edit");
    case Kind::kRestore:
      return messages::tr("a restore");
  }
  return "";
}

std::string VersionRecord::text() const {
  std::string name = user;
  // With its newline kept, a user "a\nsave edit" would put a second "save" line ahead of the real
  // one, and valueOf() would find that first.
  for (char& c : name) {
    if (c == '\n' || c == '\0') c = '?';  // a line of its own, in a header that ends at NUL
  }
  // A string, not a string stream: a lack of memory throws, and never leaves a record cut
  // short.
  std::string out = kFirstLine;
  out.append("\nreplaced ").append(std::to_string(replaced));
  out.append("\nby ").append(name);
  out.append("\nsave ").append(kKindNames[static_cast<int>(kind)]);
  out.append("\nheld");
  for (const uint64_t count : size.count) out.append(" ").append(std::to_string(count));
  out.append("\nloads ").append(loads ? "yes" : "no");
  out.append("\nbytes ").append(std::to_string(bytes));
  out.append("\ncrc32 ").append(std::to_string(crc32));
  out.append("\nchanged");
  for (const ListChanges::Count& count : changes.count) {
    for (const uint64_t n : {count.added, count.removed, count.changed, count.renamed}) {
      out.append(" ").append(std::to_string(n));
    }
  }
  // An unknown place is left out rather than written as 0, so that readWhere() can tell the two
  // apart.
  if (knowsFolder) {
    out.append("\nfolder ").append(std::to_string(folderDevice)).append(" ");
    out.append(std::to_string(folderIndex));
  }
  if (knowsAccess) {
    out.append("\naccess ").append(std::to_string(mode)).append(" ").append(std::to_string(group));
  }
  out.append("\n");
  return out;
}

// Fields are set as their lines are read, so after false `record` may be partly filled. Lines with
// other keys are passed over.
bool VersionRecord::fromText(std::string_view text, VersionRecord& record) {
  // sizeof counts the closing NUL, which makes room for the newline: a first line that merely
  // begins with these words is refused.
  if (text.substr(0, sizeof kFirstLine) != std::string(kFirstLine) + '\n') return false;
  std::string value;
  uint64_t number[4 * kRecordKinds];
  if (!valueOf(text, "replaced", value) || !numbersOf(value, number, 1)) return false;
  record.replaced = static_cast<int64_t>(number[0]);
  if (!valueOf(text, "by", record.user)) return false;
  if (!valueOf(text, "save", value)) return false;
  bool known = false;
  for (int k = 0; k < 4; ++k) {
    if (value == kKindNames[k]) {
      record.kind = static_cast<Kind>(k);
      known = true;
    }
  }
  if (!known || !valueOf(text, "held", value) ||
      !numbersOf(value, record.size.count.data(), kRecordKinds)) {
    return false;
  }
  if (!valueOf(text, "loads", value) || (value != "yes" && value != "no")) return false;
  record.loads = value == "yes";
  if (!valueOf(text, "bytes", value) || !numbersOf(value, &record.bytes, 1)) return false;
  // Checked before the cast, which would turn 4294967296 into 0.
  if (!valueOf(text, "crc32", value) || !numbersOf(value, number, 1) || number[0] > UINT32_MAX) {
    return false;
  }
  record.crc32 = static_cast<uint32_t>(number[0]);
  if (!valueOf(text, "changed", value) || !numbersOf(value, number, 4 * kRecordKinds)) {
    return false;
  }
  for (size_t k = 0; k < kRecordKinds; ++k) {
    // Four numbers for each kind, as text() wrote them: those of courses, the last kind, start at
    // number[12].
    const uint64_t* counts = number + 4 * k;
    record.changes.count[k] = {counts[0], counts[1], counts[2], counts[3]};
  }
  return readWhere(text, record);
}

// The lines that say where the version was, which a record kept before them lacks.
bool VersionRecord::readWhere(std::string_view text, VersionRecord& record) {
  std::string value;
  uint64_t number[2];
  // A missing line only clears the flag; one that is there but malformed fails the whole record.
  record.knowsFolder = valueOf(text, "folder", value);
  if (record.knowsFolder) {
    if (!numbersOf(value, number, 2)) return false;
    record.folderDevice = number[0];
    record.folderIndex = number[1];
  }
  record.knowsAccess = valueOf(text, "access", value);
  if (record.knowsAccess) {
    if (!numbersOf(value, number, 2) || number[0] > UINT32_MAX || number[1] > UINT32_MAX) {
      return false;
    }
    record.mode = static_cast<uint32_t>(number[0]);
    record.group = static_cast<uint32_t>(number[1]);
  }
  return true;
}
