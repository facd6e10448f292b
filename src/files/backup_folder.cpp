#include "files/backup_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/messages.h"
#include "base/utf8_characters.h"
#include "files/native_path.h"

namespace {

// The longest backup name: well inside any file system's limit on a name.
constexpr size_t kLongestName = 200;

bool continuesACharacter(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// A byte that may not stand in a name, or is the escape itself.
bool mayNotStand(char c) {
  return static_cast<unsigned char>(c) < 0x20 || std::strchr("%/\\:?*<>|\"", c) != nullptr;
}

// A byte 0x80-0x9F, which a terminal that lists the folder may take for a C1 control.
bool isC1Byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 && byte <= 0x9F;
}

}  // namespace

// The whole path in one name: each byte that may not stand in a name, the escape itself, and
// each byte that a terminal may take for a C1 control (0x80-0x9F that continues no UTF-8
// character, and U+0080-U+009F), as %XX, so that two paths never give one name; a long path keeps
// its end behind a hash of all of it, starting on a whole UTF-8 character (a name on Windows is
// UTF-16).
std::filesystem::path BackupFolder::nameFor(const std::filesystem::path& filePath) {
  const std::string key = pathKey(filePath);
  std::string name;
  for (size_t at = 0; at < key.size();) {
    const size_t length = utf8::characterLength(key, at);
    if (length > 1 && !utf8::isC1Control(key, at, length)) {
      name.append(key, at, length);
      at += length;
      continue;
    }
    // A byte on its own (ASCII, or a stray byte), or the two of a C1 control.
    const size_t bytes = length == 0 ? 1 : length;
    for (size_t i = at; i < at + bytes; ++i) {
      if (length == 2 || mayNotStand(key[i]) || isC1Byte(key[i])) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(key[i]));
        name += escape;
      } else {
        name += key[i];
      }
    }
    at += bytes;
  }
  if (name.size() > kLongestName) {
    uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    char prefix[18];
    std::snprintf(prefix, sizeof prefix, "%016llx-", static_cast<unsigned long long>(hash));
    size_t start = name.size() - (kLongestName - 17);
    while (start < name.size() && continuesACharacter(name[start])) ++start;
    name = prefix + name.substr(start);
  }
  return pathFromKey(name);
}

std::filesystem::path BackupFolder::pathFor(const std::filesystem::path& filePath) {
  return location() / nameFor(filePath);
}

bool BackupFolder::openExisting() {
  std::string why;
  return openChecked(why);
}

bool BackupFolder::openExisting(std::string& why) {
  if (openChecked(why)) return true;
  if (why == messages::tr("cannot be made")) why.clear();  // it is not there
  return false;
}
