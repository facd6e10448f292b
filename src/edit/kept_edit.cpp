#include "edit/kept_edit.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "edit/edit_file.h"
#include "files/backup_folder.h"
#include "files/native_path.h"

namespace {

bool readAll(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && in.is_open();
}

bool writeAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

KeptEdit::KeptEdit(const std::filesystem::path& listPath)
    : name_(BackupFolder::nameFor(listPath)) {}

std::filesystem::path KeptEdit::pathFile() const {
  return BackupFolder::location() / "edits" / (name_.native() + pathFromKey(".path").native());
}

std::filesystem::path KeptEdit::baseFile() const {
  return BackupFolder::location() / "edits" / (name_.native() + pathFromKey(".base").native());
}

bool KeptEdit::record(const std::filesystem::path& text, const std::string& base) const {
  // Only in the folder that is this user's alone: nobody else may swap what the next edit reads.
  BackupFolder state;
  std::string why;
  if (!state.open(why)) return false;
  std::error_code error;
  std::filesystem::create_directory(BackupFolder::location() / "edits", error);
  return writeAll(baseFile(), base) && writeAll(pathFile(), pathKey(text));
}

bool KeptEdit::find(std::filesystem::path& path, std::string& text, std::string& base) const {
  BackupFolder state;
  std::string key;
  if (!state.openExisting() || !readAll(pathFile(), key) || !readAll(baseFile(), base)) {
    return false;
  }
  path = pathFromKey(key);
  std::error_code error;
  // Only a text in a folder of the program's own edits.
  if (path.filename() != EditFile::kName ||
      !std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
    return false;
  }
  return readAll(path, text);
}

void KeptEdit::forget() const {
  std::filesystem::path path;
  std::string text, base;
  std::error_code error;
  // The folder of the program's own edit, and nothing else.
  if (find(path, text, base) &&
      path.parent_path().filename().native().rfind(pathFromKey("courses-edit-").native(), 0) == 0) {
    std::filesystem::remove_all(path.parent_path(), error);
  }
  std::filesystem::remove(pathFile(), error);
  std::filesystem::remove(baseFile(), error);
}
