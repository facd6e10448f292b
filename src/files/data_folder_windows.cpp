#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <windows.h>

#include <cwchar>
#include <new>

#include <vector>

#include "files/data_folder.h"
#include "files/native_path.h"
#include "files/system_replace.h"

namespace {

// Closes a search of a folder when it goes: a lack of memory for an entry leaves none open.
struct SearchCloser {
  HANDLE search;
  ~SearchCloser() { FindClose(search); }
};

// Closes a handle when it goes, however the function that opened it ends.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() { CloseHandle(handle); }
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a new file takes of the old one's attributes.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The longest path the system takes, in wide characters with its terminating NUL.
constexpr size_t kLongestPath = 32768;
// The most names vemo2.txt.new, .new.2 and on that a new list left aside tries.
constexpr int kMostKeptAside = 100;

std::wstring widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The path that `handle` was opened by, with every link on the way resolved, in the \\?\ form
// that reaches paths of any length; empty when the system cannot tell it.
std::wstring finalPathOf(HANDLE handle) {
  std::vector<wchar_t> path(MAX_PATH + 1);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED);
    if (length == 0) return std::wstring();
    if (length < size) return std::wstring(path.data(), length);
    path.resize(length + 1);  // too short: `length` is the size it needs
  }
  return std::wstring();
}

// The resolved path of the file or folder at `path`; empty when there is none or it cannot be
// told.
std::wstring resolve(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::wstring();
  const HandleCloser closer{handle};  // also when the path's room cannot be had
  return finalPathOf(handle);
}

FileFacts factsOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileFacts facts;
  facts.device = info.dwVolumeSerialNumber;
  facts.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  facts.attributes = info.dwFileAttributes;
  facts.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  facts.links = info.nNumberOfLinks;
  facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // FILETIME counts 100 ns from 1601.
  const uint64_t written = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime;
  facts.modified = static_cast<int64_t>(written / 10000000) - 11644473600;
  return facts;
}

bool isPlainFile(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The facts of the file at `path` itself, a link not followed; false when nothing is there.
bool factsAt(const std::wstring& path, DWORD access, HANDLE* kept, FileFacts& facts) {
  const HANDLE handle =
      CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) && isPlainFile(info);
  if (known) facts = factsOf(info);
  if (known && kept != nullptr) {
    *kept = handle;
  } else {
    CloseHandle(handle);
  }
  return known;
}

// The security descriptor of `handle`: who owns it, and who may do what with it; null when it
// cannot be read. The caller frees it with LocalFree.
PSECURITY_DESCRIPTOR descriptorOf(HANDLE handle, PSID* owner, PSID* group, PACL* list) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const SECURITY_INFORMATION which =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, which, owner, group, list, nullptr, &descriptor) !=
      ERROR_SUCCESS) {
    return nullptr;
  }
  return descriptor;
}

// The part `which` of `descriptor` as text, to compare two files' descriptors whole.
std::wstring textOf(PSECURITY_DESCRIPTOR descriptor, SECURITY_INFORMATION which) {
  LPWSTR text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, which,
                                                            &text, nullptr)) {
    return std::wstring();
  }
  std::wstring copy = text;
  LocalFree(text);
  return copy;
}

// True when the file `to` has the list of who may do what that `old` has, setting it where
// it differs. A file system that does not hold it as it is (one that keeps POSIX modes
// beneath, say) answers false: the swap would change who may read the list.
bool takeOldList(HANDLE to, PSECURITY_DESCRIPTOR old, PACL list) {
  const std::wstring wanted = textOf(old, DACL_SECURITY_INFORMATION);
  PSECURITY_DESCRIPTOR now = descriptorOf(to, nullptr, nullptr, nullptr);
  if (now == nullptr || wanted.empty()) {
    if (now != nullptr) LocalFree(now);
    return false;
  }
  bool same = textOf(now, DACL_SECURITY_INFORMATION) == wanted;
  LocalFree(now);
  if (same) return true;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorControl(old, &control, &revision)) return false;
  // A list that the file has of its own stays its own; one it takes from its folder, so.
  const SECURITY_INFORMATION which =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
  if (SetSecurityInfo(to, SE_FILE_OBJECT, which, nullptr, nullptr, list, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  now = descriptorOf(to, nullptr, nullptr, nullptr);
  same = now != nullptr && textOf(now, DACL_SECURITY_INFORMATION) == wanted;
  if (now != nullptr) LocalFree(now);
  return same;
}

// Gives the new file `to` the access of the old one, which stands at `from` as the file `old`
// describes: its security descriptor (the list of who may do what, and its owner and group
// where this user may set them). False when that cannot be done exactly.
bool takeOldAccess(HANDLE to, const std::wstring& from, const FileFacts& old) {
  HANDLE source = INVALID_HANDLE_VALUE;
  FileFacts now;
  if (!factsAt(from, READ_CONTROL | FILE_READ_ATTRIBUTES, &source, now)) return false;
  PSID owner = nullptr, group = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = descriptorOf(source, &owner, &group, &list);
  CloseHandle(source);
  if (descriptor == nullptr) return false;
  const bool given = now.sameFile(old) && takeOldList(to, descriptor, list);
  if (given) {
    // Only those with the right may give a file another owner: where this user may not, the
    // new file is this user's, as any file this user writes.
    PSID newOwner = nullptr, newGroup = nullptr;
    PSECURITY_DESCRIPTOR mine = descriptorOf(to, &newOwner, &newGroup, nullptr);
    if (mine != nullptr && owner != nullptr && !EqualSid(owner, newOwner)) {
      (void)SetSecurityInfo(to, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr,
                            nullptr);
    }
    if (mine != nullptr && group != nullptr && !EqualSid(group, newGroup)) {
      (void)SetSecurityInfo(to, SE_FILE_OBJECT, GROUP_SECURITY_INFORMATION, nullptr, group, nullptr,
                            nullptr);
    }
    if (mine != nullptr) LocalFree(mine);
  }
  LocalFree(descriptor);
  return given;
}

}  // namespace

DataFolder::DataFolder(const std::string& path) {
  const std::filesystem::path given = widened(path);
  // A link that is there now is the user's own way to the list: its target is the data file.
  std::wstring target = resolve(given.native());
  if (!target.empty()) {
    const std::filesystem::path resolved = target;
    folderPath_ = resolved.parent_path();
    name_ = resolved.filename();
  } else {
    const std::filesystem::path folder = given.has_parent_path() ? given.parent_path() : L".";
    folderPath_ = resolve(folder.native());  // empty: no such folder, or one beyond telling
    name_ = given.filename();
  }
  if (folderPath_.empty()) return;  // every open then fails, and says so
  filePath_ = folderPath_ / name_;
  keyPath_ = filePath_;  // a full path always: the system resolves any folder that it opens
  // Held open without sharing its deletion: nobody can rename or remove the folder meanwhile.
  const HANDLE folder =
      CreateFileW(folderPath_.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE) pinned_ = folder;
  readable_ = true;
}

bool DataFolder::hasRoomFor(uint64_t bytes) const {
  ULARGE_INTEGER available;
  if (folderPath_.empty() ||
      !GetDiskFreeSpaceExW(folderPath_.c_str(), &available, nullptr, nullptr)) {
    return true;
  }
  return available.QuadPart >= bytes;  // what this user may still take, quotas counted
}

bool DataFolder::identity(uint64_t& device, uint64_t& index) const {
  BY_HANDLE_FILE_INFORMATION info;
  if (pinned_ == nullptr || !GetFileInformationByHandle(static_cast<HANDLE>(pinned_), &info)) {
    return false;
  }
  device = info.dwVolumeSerialNumber;
  index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}

DataFolder::~DataFolder() {
  if (pinned_ != nullptr) CloseHandle(pinned_);
}

DataFolder::Open DataFolder::openFile(bool write, int& fd, FileFacts& facts) const {
  fd = -1;
  if (filePath_.empty()) return Open::kDenied;
  const DWORD access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
  const HANDLE file = CreateFileW(filePath_.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Open::kMissing;
    const DWORD attributes = GetFileAttributesW(filePath_.c_str());
    // A folder refuses to be opened as a file.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Open::kNotAFile;
    }
    return Open::kDenied;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      !isPlainFile(info)) {
    CloseHandle(file);
    return Open::kNotAFile;
  }
  facts = factsOf(info);
  // A read-only list stays as it is: the system would let a rename replace it.
  if (write && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    CloseHandle(file);
    return Open::kDenied;
  }
  fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), (write ? _O_RDWR : _O_RDONLY) | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return Open::kDenied;
  }
  return Open::kOpened;
}

bool DataFolder::holds(const FileFacts& facts) const {
  FileFacts now;
  return !filePath_.empty() && factsAt(filePath_.native(), FILE_READ_ATTRIBUTES, nullptr, now) &&
         now.sameFile(facts);
}

bool DataFolder::isEmptyName() const {
  return !filePath_.empty() && GetFileAttributesW(filePath_.c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The swap keeps the file's access, attributes and streams; not a second link, and it cannot
// replace a read-only file, which the save refuses anyway.
bool DataFolder::swapKeeps(const FileFacts& facts) const {
  return facts.links == 1 && (facts.attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// Shared with nobody while it is written.
// A file made where none is gets the folder's inherited access: the security descriptor of a
// list that was there once is not kept (`was`).
DataFolder::Temporary DataFolder::createTemporary(const FileFacts* old, const FileFacts*,
                                                  std::filesystem::path& name, int& fd) const {
  fd = -1;
  if (filePath_.empty()) return Temporary::kFailed;
  const DWORD attributes = old != nullptr && (old->attributes & kKeptAttributes)
                               ? old->attributes & kKeptAttributes
                               : FILE_ATTRIBUTE_NORMAL;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    name = pathFromKey(temporaryName(pathKey(name_)));
    file =
        CreateFileW((folderPath_ / name).c_str(),
                    GENERIC_READ | GENERIC_WRITE | WRITE_DAC | WRITE_OWNER | READ_CONTROL | DELETE,
                    0, nullptr, CREATE_NEW, attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (error == ERROR_ACCESS_DENIED) {
      // Perhaps only the right to give it an owner was missing.
      file = CreateFileW((folderPath_ / name).c_str(),
                         GENERIC_READ | GENERIC_WRITE | WRITE_DAC | READ_CONTROL | DELETE, 0,
                         nullptr, CREATE_NEW, attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    name.clear();
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? Temporary::kRefused
                                                                        : Temporary::kFailed;
  }
  // The old file's access before a byte of the list is written: never more exposed than it.
  bool tookAccess = true;
  try {
    tookAccess = old == nullptr || takeOldAccess(file, filePath_.native(), *old);
  } catch (const std::bad_alloc&) {
    CloseHandle(file);  // a file shared with nobody cannot be removed while it is open
    removeTemporary(name);
    name.clear();
    throw;
  }
  if (!tookAccess) {
    CloseHandle(file);
    removeTemporary(name);
    name.clear();
    return Temporary::kRefused;
  }
  fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    removeTemporary(name);
    name.clear();
    return Temporary::kFailed;
  }
  return Temporary::kMade;
}

DataFolder::Swap DataFolder::replaceWith(std::filesystem::path& name, bool replacing) const {
  const std::filesystem::path from = folderPath_ / name;
  if (!replacing) {
    // Only while nothing is there: a list that another copy has made meanwhile stays.
    if (MoveFileExW(from.c_str(), filePath_.c_str(), MOVEFILE_WRITE_THROUGH)) return Swap::kDone;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Swap::kTaken
                                                                       : Swap::kFailed;
  }
  // Held with the right to remove it through the swap: a reader that shares no removal, which
  // would stop the swap, or leave the old file behind where the system swaps in two steps, is
  // found now, and none can start meanwhile.
  const HANDLE replaced =
      CreateFileW(filePath_.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (replaced == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_SHARING_VIOLATION ? Swap::kRefused : Swap::kFailed;
  }
  // The replaced file's access, attributes, creation time, object identifier and streams go to
  // the new one.
  const bool swapped = system_replace::replace(filePath_.c_str(), from.c_str());
  const DWORD error = GetLastError();
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(replaced, &info);
  CloseHandle(replaced);
  if (swapped) return Swap::kDone;
  switch (error) {
    case ERROR_SHARING_VIOLATION:  // a reader that shares no delete
    case ERROR_ACCESS_DENIED:      // a file the system will not rename over while it is open
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return Swap::kRefused;
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      // Done half way: unless the name still holds the old file, the new one is the list.
      if (known && holds(factsOf(info))) return Swap::kFailed;
      return putInPlaceAfterAll(name);
    default:
      // Any other cause, where the old file stands as it was (a path so near the old limit
      // that the system's own temporary name beside it does not fit, say): the save goes on
      // in place, as where the swap is refused.
      return known && holds(factsOf(info)) ? Swap::kRefused : Swap::kFailed;
  }
}

// The system took the old file away, or moved it to another name, without putting the new one
// in its place: the new one is the list now, and is put at the name after all, or else kept
// beside it under a name that no clean-up takes for a leftover: vemo2.txt.new, or where that
// stands already (an earlier such save's list, say, which stays), vemo2.txt.new.2 and on.
DataFolder::Swap DataFolder::putInPlaceAfterAll(std::filesystem::path& name) const {
  const std::filesystem::path from = folderPath_ / name;
  if (MoveFileExW(from.c_str(), filePath_.c_str(), MOVEFILE_WRITE_THROUGH)) return Swap::kDone;
  for (int tried = 1; tried <= kMostKeptAside; ++tried) {
    std::filesystem::path kept = name_;
    kept += tried == 1 ? std::wstring(L".new") : L".new." + std::to_wstring(tried);
    if (MoveFileExW(from.c_str(), (folderPath_ / kept).c_str(), MOVEFILE_WRITE_THROUGH)) {
      name = kept;
      return Swap::kLeftAside;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS &&
        error != ERROR_ACCESS_DENIED) {  // a folder at the name
      break;
    }
  }
  return Swap::kLeftAside;  // under its own name still, which the message gives
}

void DataFolder::removeTemporary(const std::filesystem::path& name) const {
  // Its path is made on the stack: a save dropped for want of memory still removes its file.
  wchar_t path[kLongestPath];
  const std::wstring& folder = folderPath_.native();
  const std::wstring& file = name.native();
  if (folder.size() + 1 + file.size() >= kLongestPath) return;
  size_t at = folder.size();
  std::wmemcpy(path, folder.data(), at);
  if (at > 0 && path[at - 1] != L'\\') path[at++] = L'\\';
  std::wmemcpy(path + at, file.data(), file.size());
  path[at + file.size()] = L'\0';
  (void)DeleteFileW(path);
}

// The temporary file of a save under way is open and shared with nobody, so the system keeps
// even a copy on another PC from removing it; and this runs under the save lock.
void DataFolder::removeLeftovers() const {
  if (filePath_.empty()) return;
  const std::string prefix = temporaryPrefix(pathKey(name_));
  WIN32_FIND_DATAW found;
  const std::filesystem::path pattern = folderPath_ / pathFromKey(prefix + "*");
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const SearchCloser closer{search};  // however the listing ends
  do {
    const std::filesystem::path entry = found.cFileName;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        isTemporaryName(pathKey(entry), prefix)) {
      (void)DeleteFileW((folderPath_ / entry).c_str());  // one that cannot be removed stays
    }
  } while (FindNextFileW(search, &found));
}
