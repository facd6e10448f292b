/*
 * Keeps the backup folder as a path and a flag: openChecked() stores path_ and sets opened_ once
 * the attributes show a plain folder. Until then create() answers -1 and remove() does nothing.
 * open() drops the error from making the folders, since the check that follows reports what stands
 * there.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <system_error>

#include "base/messages.h"
#include "files/backup_folder.h"

// In the user's own profile, which is closed to other users.
std::filesystem::path BackupFolder::location() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local != nullptr && *local != L'\0') return std::filesystem::path(local) / L"courses";
  std::error_code error;
  return std::filesystem::temp_directory_path(error) / L"courses";
}

BackupFolder::~BackupFolder() = default;

bool BackupFolder::open(std::string& why) {
  std::error_code error;
  std::filesystem::create_directories(location(), error);
  return openChecked(why);
}

// A link or junction in its place could lead anywhere: only a folder itself is used.
bool BackupFolder::openChecked(std::string& why) {
  path_ = location();
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  // The link test precedes the folder test because a junction carries the directory attribute too.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    why = messages::tr("cannot be made");
  } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    why = messages::tr("is a link");
  } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    why = messages::tr("is not a folder");
  } else {
    opened_ = true;
  }
  return opened_;
}

int BackupFolder::create(const std::filesystem::path& filePath) {
  if (!opened_) return -1;
  const std::filesystem::path path = path_ / nameFor(filePath);
  (void)DeleteFileW(path.c_str());
  // CREATE_NEW fails if the old backup could not be deleted.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  // On success the descriptor owns the handle, so closing it closes both; binary mode keeps line
  // ends unchanged.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

void BackupFolder::remove(const std::filesystem::path& filePath) {
  if (opened_) (void)DeleteFileW((path_ / nameFor(filePath)).c_str());
}
