#include <fcntl.h>
#include <io.h>
#include <lmcons.h>
#include <windows.h>

#include <cwchar>

#include "base/messages.h"
#include "files/backup_folder.h"
#include "files/native_path.h"
#include "history/history_folder.h"

namespace {

// Closes a search of a folder when it goes: a lack of memory for an entry leaves none open.
struct SearchCloser {
  HANDLE search;
  ~SearchCloser() { FindClose(search); }
};

constexpr wchar_t kHistory[] = L"history";

// Opens the folder at `path`, made where it is missing and `make`: in the user's own profile,
// which is closed to other users, so a folder there is the user's. False with why in `why`
// (empty when it is missing).
bool openPrivate(const std::filesystem::path& path, bool make, std::string& why) {
  if (make) (void)CreateDirectoryW(path.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    why = make ? messages::tr("cannot be made") : "";
  } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    why = messages::tr("is a link");  // it could lead anywhere
  } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    why = messages::tr("is not a folder");
  } else {
    return true;
  }
  return false;
}

}  // namespace

HistoryFolder::~HistoryFolder() = default;

HistoryFolder::Open HistoryFolder::open(const std::filesystem::path& filePath, bool make,
                                        std::filesystem::path& where, std::string& why) {
  BackupFolder state;
  const Open opened = openState(state, make, where, why);
  if (opened != Open::kOpened) return opened;
  where /= kHistory;
  if (!openPrivate(where, make, why)) return why.empty() ? Open::kMissing : Open::kRefused;
  where /= BackupFolder::nameFor(filePath);
  if (!openPrivate(where, make, why)) return why.empty() ? Open::kMissing : Open::kRefused;
  path_ = where;
  return Open::kOpened;
}

std::vector<HistoryFolder::Entry> HistoryFolder::files() const {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((path_ / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  const SearchCloser closer{search};  // however the listing ends
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const std::string name = pathKey(found.cFileName);
    const uint64_t size = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    entries.push_back({name, size});
  } while (FindNextFileW(search, &found));
  return entries;
}

int HistoryFolder::create(const std::string& name) const {
  if (path_.empty()) return -1;
  const std::filesystem::path path = path_ / pathFromKey(name);
  (void)DeleteFileW(path.c_str());
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

bool HistoryFolder::rename(const std::string& from, const std::string& to) const {
  // Without MOVEFILE_REPLACE_EXISTING, a name that is taken stays as it is.
  return MoveFileExW((path_ / pathFromKey(from)).c_str(), (path_ / pathFromKey(to)).c_str(),
                     MOVEFILE_WRITE_THROUGH) != 0;
}

int HistoryFolder::openToRead(const std::string& name) const {
  if (path_.empty()) return -1;
  const HANDLE file = CreateFileW((path_ / pathFromKey(name)).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

void HistoryFolder::remove(const std::string& name) const {
  if (path_.empty()) return;
  // The names of versions are ASCII; the path is made on the stack, so that a save dropped for
  // want of memory still removes the version it kept.
  constexpr size_t kLongestPath = 32768;
  wchar_t path[kLongestPath];
  const std::wstring& folder = path_.native();
  if (folder.size() + 1 + name.size() >= kLongestPath) return;
  size_t at = folder.size();
  std::wmemcpy(path, folder.data(), at);
  if (at > 0 && path[at - 1] != L'\\') path[at++] = L'\\';
  for (const char c : name) path[at++] = static_cast<wchar_t>(static_cast<unsigned char>(c));
  path[at] = L'\0';
  (void)DeleteFileW(path);
}

std::string HistoryFolder::userName() {
  wchar_t name[UNLEN + 1];
  DWORD size = UNLEN + 1;
  if (GetUserNameW(name, &size) && name[0] != L'\0') return shownPath(std::filesystem::path(name));
  return "unknown user";
}
