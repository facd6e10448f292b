#include <windows.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "edit/kept_edit.h"
#include "files/backup_folder.h"

// The state folder is in the user's own profile, which is closed to other users; a link or
// junction in its place, or in place of "edits", could lead anywhere, so only folders
// themselves are used.
namespace {

bool isFolderItself(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// "edits" in the state folder, made where `make` and it is missing; empty when it is not there
// as a folder itself.
std::filesystem::path editsFolder(bool make) {
  BackupFolder state;
  std::string why;
  if (make ? !state.open(why) : !state.openExisting()) return std::filesystem::path();
  const std::filesystem::path edits = BackupFolder::location() / L"edits";
  if (make) (void)CreateDirectoryW(edits.c_str(), nullptr);
  return isFolderItself(edits) ? edits : std::filesystem::path();
}

bool readAll(const std::filesystem::path& path, std::string& bytes) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;  // the file's buffer throws when a read fails: the text is not whole
  }
  return in.is_open() && !in.bad();
}

// Puts `bytes` at `path` whole or not at all.
bool writeAll(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::path fresh = path;
  fresh += L".new";
  std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return static_cast<bool>(out) && MoveFileExW(fresh.c_str(), path.c_str(),
                                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

bool KeptEdit::writeRecord(const std::string& key, const std::string& base) const {
  const std::filesystem::path edits = editsFolder(true);
  return !edits.empty() && writeAll(edits / recordName(".base"), base) &&
         writeAll(edits / recordName(".path"), key);
}

bool KeptEdit::readRecord(std::string& key, std::string* base) const {
  const std::filesystem::path edits = editsFolder(false);
  return !edits.empty() && readAll(edits / recordName(".path"), key) &&
         (base == nullptr || readAll(edits / recordName(".base"), *base));
}

void KeptEdit::removeRecord() const {
  const std::filesystem::path edits = editsFolder(false);
  if (edits.empty()) return;
  (void)DeleteFileW((edits / recordName(".path")).c_str());
  (void)DeleteFileW((edits / recordName(".base")).c_str());
}
