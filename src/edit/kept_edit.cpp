#include "edit/kept_edit.h"

#include "edit/edit_file.h"
#include "files/backup_folder.h"
#include "files/native_path.h"

KeptEdit::KeptEdit(const std::filesystem::path& listPath)
    : name_(BackupFolder::nameFor(listPath)) {}

std::filesystem::path KeptEdit::recordName(const char* ending) const {
  return name_.native() + pathFromKey(ending).native();
}

bool KeptEdit::namesAnEdit(const std::filesystem::path& path) {
  const std::string folder = pathKey(path.parent_path().filename());
  return path.filename() == EditFile::kName && folder.rfind("courses-edit-", 0) == 0;
}

bool KeptEdit::record(const std::filesystem::path& text, const std::string& base) const {
  return writeRecord(pathKey(text), base);
}

bool KeptEdit::find(std::filesystem::path& path, std::string& text, std::string& base) const {
  std::string key;
  if (!readRecord(key, &base)) return false;
  path = pathFromKey(key);
  EditFile kept;
  if (namesAnEdit(path) && kept.adopt(path)) {
    kept.keep();  // found, not yet forgotten
    if (kept.read(text)) return true;
  }
  // Gone, or not this user's own: the record leads nowhere that may be trusted.
  removeRecord();
  return false;
}

void KeptEdit::forget() const {
  std::string key;
  if (readRecord(key, nullptr)) {
    const std::filesystem::path path = pathFromKey(key);
    EditFile kept;
    // Removed with its folder as it goes, where it is this user's own.
    if (namesAnEdit(path)) (void)kept.adopt(path);
  }
  removeRecord();
}
