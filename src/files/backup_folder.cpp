#include "files/backup_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/messages.h"
#include "files/native_path.h"

namespace {

// The longest backup name: well inside any file system's limit on a name.
constexpr size_t kLongestName = 200;

bool continuesACharacter(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

// The whole path in one name: each byte that may not stand in a name, and the escape itself,
// as %XX, so that two paths never give one name; a long path keeps its end behind a hash of
// all of it, starting on a whole UTF-8 character (a name on Windows is UTF-16).
std::filesystem::path BackupFolder::nameFor(const std::filesystem::path& filePath) {
  const std::string key = pathKey(filePath);
  std::string name;
  for (const char c : key) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::strchr("%/\\:?*<>|\"", c) != nullptr) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      name += escaped;
    } else {
      name += c;
    }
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
