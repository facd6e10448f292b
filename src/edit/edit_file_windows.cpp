#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <random>
#include <system_error>

#include "base/messages.h"
#include "edit/edit_file.h"
#include "files/file_io.h"
#include "files/native_path.h"

namespace {

// The setting `name` of the environment, in wide characters; empty when it is not set.
std::wstring setting(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value != nullptr ? value : L"";
}

std::wstring editorCommand() {
  for (const wchar_t* variable : {L"VISUAL", L"EDITOR"}) {
    const std::wstring value = setting(variable);
    if (!value.empty()) return value;
  }
  return L"notepad";
}

}  // namespace

void EditFile::release() {
  if (kept_ || folderPath_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folderPath_, ignored);
}

bool EditFile::create(std::string& failure) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) {
    failure = messages::tr("no folder for temporary files");
    return false;
  }
  // The user's own temporary folder: what is made in it is the user's alone.
  std::random_device random;
  const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100 && folderPath_.empty(); ++attempt) {
    std::wstring name = L"courses-edit-";
    for (int i = 0; i < 8; ++i) name += letters[random() % (sizeof letters / sizeof *letters - 1)];
    const std::filesystem::path folder = temporary / name;
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      folderPath_ = folder;
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  if (folderPath_.empty()) {
    failure = messages::tr("cannot make a folder in {1}", {shownPath(temporary)});
    return false;
  }
  path_ = folderPath_ / kName;
  if (rewrite()) return true;
  failure = messages::tr("cannot write {1}", {shownPath(path_)});
  return false;
}

// The user's own temporary folder's, which others cannot enter: a folder itself, not a link.
bool EditFile::adopt(const std::filesystem::path& text) {
  const DWORD attributes = GetFileAttributesW(text.parent_path().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  folderPath_ = text.parent_path();
  path_ = text;
  return true;
}

int EditFile::openNew() {
  (void)DeleteFileW(path_.c_str());
  const HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

int EditFile::openToRead(size_t* size) const {
  const HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  // A file itself, not a link to another, nor one linked from elsewhere.
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER length;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      info.nNumberOfLinks != 1 || !GetFileSizeEx(file, &length)) {
    CloseHandle(file);
    return -1;
  }
  if (size != nullptr) *size = static_cast<size_t>(length.QuadPart);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

// A console's Ctrl-C or its closing ends the program as the system ends it: the text may stay.
void EditFile::watchSignals() {}
void EditFile::keepOnSignal(bool) {}

// The folder is the user's own temporary folder's, which others cannot enter.
bool EditFile::inPlace() const { return true; }

std::string EditFile::editor() { return shownPath(editorCommand()); }

bool EditFile::edit() const {
  // Through the command interpreter, as a command line with the file's path last.
  const std::wstring command = editorCommand() + L" \"" + path_.native() + L"\"";
  return _wsystem(command.c_str()) == 0;
}
