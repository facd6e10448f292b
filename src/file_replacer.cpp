#include "file_replacer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <streambuf>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <random>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

namespace {

constexpr size_t kBufferSize = 128 << 10;

std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The prefix of the temporary files beside `target`: hidden, named after it, and marked as
// this program's, so that no name a person or an editor gives a file passes for one.
std::string temporaryPrefix(const std::string& target) {
  return "." + baseNameOf(target) + ".courses-save-";
}

// The platform's part of a replacement: the file that a path names, a new file beside it,
// writing, syncing, and the rename over the old file. Each returns whether it succeeded.
#ifdef _WIN32

// The file that `path` names, with every link on the way followed, so that a link survives.
std::string resolveTarget(const std::string& path) {
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  char resolved[MAX_PATH];
  const DWORD length = GetFinalPathNameByHandleA(file, resolved, MAX_PATH, FILE_NAME_NORMALIZED);
  CloseHandle(file);
  if (length == 0 || length >= MAX_PATH) return path;
  return std::string(resolved, length);
}

// A new file of a fresh random name beside `target`, in text mode: the platform's line ends.
bool createBeside(const std::string& target, int& fd, std::string& path) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = directoryOf(target) + "\\" + temporaryPrefix(target) + std::to_string(random());
    if (_sopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_TEXT, _SH_DENYRW,
                 _S_IREAD | _S_IWRITE) == 0) {
      return true;
    }
    if (errno != EEXIST) break;
  }
  path.clear();
  return false;
}

// True for the part of a name that createBeside() makes at random: a decimal number.
bool isRandomPart(const std::string& part) {
  return !part.empty() && part.size() <= 10 &&
         part.find_first_not_of("0123456789") == std::string::npos;
}

// True when `path` is a file that this user's save may have left: a regular file, not a link.
bool isOwnFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const unsigned piece = size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size);
    const int written = _write(fd, data, piece);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Syncs and closes the new file. The new file keeps the folder's default access rights.
bool finish(int fd, const std::string&, bool written) {
  const bool synced = written && _commit(fd) == 0;
  const bool closed = _close(fd) == 0;
  return synced && closed;
}

bool moveOver(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void closeQuietly(int fd) { (void)_close(fd); }

// For a save in place: the folder refused a new file, the existing file and a backup of it.
bool folderRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int openToRead(const std::string& path) {
  int fd = -1;
  return _sopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) == 0 ? fd : -1;
}

// An existing file to write over from its start; `text`: with the platform's line ends.
int openToOverwrite(const std::string& path, bool text) {
  int fd = -1;
  const int mode = text ? _O_TEXT : _O_BINARY;
  return _sopen_s(&fd, path.c_str(), _O_WRONLY | mode, _SH_DENYNO, 0) == 0 ? fd : -1;
}

int createPrivate(const std::string& path) {
  int fd = -1;
  return _sopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) == 0
             ? fd
             : -1;
}

long long readSome(int fd, char* data, size_t size) {
  return _read(fd, data, static_cast<unsigned>(size > (1u << 30) ? 1u << 30 : size));
}

// Cuts the file off where the writes so far have ended.
bool cutHere(int fd) {
  const long long end = _telli64(fd);
  return end >= 0 && _chsize_s(fd, end) == 0;
}

bool syncFile(int fd) { return _commit(fd) == 0; }
bool closeFile(int fd) { return _close(fd) == 0; }
void syncFolder(const std::string&) {}  // Windows has no such step

std::string backupFolder() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local != nullptr && *local != '\0') return std::string(local) + "\\courses";
  return (std::filesystem::temp_directory_path() / "courses").string();
}

#else

// The file that `path` names: a symbolic link's target, so that the link survives.
std::string resolveTarget(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

bool createBeside(const std::string& target, int& fd, std::string& path) {
  std::string pattern = directoryOf(target) + "/" + temporaryPrefix(target) + "XXXXXX";
  fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  path = pattern;
  return true;
}

// True for the part of a name that mkstemp makes at random: six letters and digits.
bool isRandomPart(const std::string& part) {
  if (part.size() != 6) return false;
  for (const char c : part) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// True when `path` is a file that this user's save may have left: a regular file, not a link,
// of this user's own. Another keeper's file of the same shape is theirs.
bool isOwnFile(const std::filesystem::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The permission bits for the new file: the old file's, or what a new file would get.
mode_t permissionsFor(const std::string& target) {
  struct stat info;
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Gives the new file the old one's permission bits, syncs and closes it.
bool finish(int fd, const std::string& target, bool written) {
  const bool synced = written && ::fchmod(fd, permissionsFor(target)) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  return synced && closed;
}

bool moveOver(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  // Make the rename itself durable. The new bytes are in place whatever this answers, and some
  // file systems cannot sync a folder, so its result changes nothing.
  const int folder = ::open(directoryOf(to).c_str(), O_RDONLY);
  if (folder >= 0) {
    (void)::fsync(folder);
    (void)::close(folder);
  }
  return true;
}

void closeQuietly(int fd) { (void)::close(fd); }

// For a save in place: the folder refused a new file, the existing file and a backup of it.
bool folderRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int openToRead(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

// An existing file to write over from its start (POSIX has one kind of line end).
int openToOverwrite(const std::string& path, bool) {
  return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

int createPrivate(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

long long readSome(int fd, char* data, size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Cuts the file off where the writes so far have ended.
bool cutHere(int fd) {
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  return end >= 0 && ::ftruncate(fd, end) == 0;
}

bool syncFile(int fd) { return ::fsync(fd) == 0; }
bool closeFile(int fd) { return ::close(fd) == 0; }

// Makes a new name in `folder` durable; some file systems cannot, which changes nothing.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  (void)::close(fd);
}

// Where the backups of saves in place go: the user's state folder, as the XDG base directories
// have it, else a private folder among the temporary files.
std::string backupFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/courses";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/courses";
  return (std::filesystem::temp_directory_path() / ("courses-" + std::to_string(::getuid())))
      .string();
}

#endif

// Copies what is left to read of `from` into `to` from where it stands, then cuts `to` off
// there and syncs it.
bool copyBytes(int from, int to) {
  std::vector<char> chunk(kBufferSize);
  for (;;) {
    const long long got = readSome(from, chunk.data(), chunk.size());
    if (got < 0) return false;
    if (got == 0) break;
    if (!writeAll(to, chunk.data(), static_cast<size_t>(got))) return false;
  }
  return cutHere(to) && syncFile(to);
}

// Writes all the bytes of the file at `from` into the file that `to` opens: false when
// anything failed.
bool copyFile(const std::string& from, int to) {
  const int source = openToRead(from);
  if (source < 0) {
    closeQuietly(to);
    return false;
  }
  const bool copied = copyBytes(source, to);
  closeQuietly(source);
  return closeFile(to) && copied;
}

}  // namespace

// An output buffer over the temporary file that remembers whether any write failed.
class FileReplacer::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd), space_(kBufferSize) {
    setp(space_.data(), space_.data() + space_.size());
  }
  bool failed() const { return failed_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    if (failed_) return false;
    const size_t pending = static_cast<size_t>(pptr() - pbase());
    failed_ = !writeAll(fd_, pbase(), pending);
    setp(space_.data(), space_.data() + space_.size());
    return !failed_;
  }

  int fd_;
  std::vector<char> space_;
  bool failed_ = false;
};

FileReplacer::FileReplacer(const std::string& path)
    : target_(resolveTarget(path)), stream_(nullptr) {}

FileReplacer::~FileReplacer() { discard(); }

void FileReplacer::removeLeftovers() const {
  namespace fs = std::filesystem;
  const std::string prefix = temporaryPrefix(target_);
  std::error_code error;
  for (fs::directory_iterator entry(directoryOf(target_), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0 || !isRandomPart(name.substr(prefix.size())) ||
        !isOwnFile(entry->path())) {
      continue;
    }
    // One that cannot be removed stays: it takes nothing from the save.
    std::error_code ignored;
    fs::remove(entry->path(), ignored);
  }
}

std::string FileReplacer::backupPathFor(const std::string& path) {
  std::error_code error;
  std::string name = std::filesystem::weakly_canonical(resolveTarget(path), error).string();
  if (error) name = path;
  // The whole path in one name, so that two lists never share a backup.
  for (char& c : name) {
    if (std::strchr("/\\:?*<>|\"", c) != nullptr) c = '%';  // none may stand in a file name
  }
  return (std::filesystem::path(backupFolder()) / name).string();
}

bool FileReplacer::open() {
  if (!createBeside(target_, fd_, tempPath_)) {
    // The folder takes no new file, but the file itself may still take its new bytes.
    if (!folderRefused(errno) || !openInPlace()) return false;
  }
  buffer_ = std::make_unique<Buffer>(fd_);
  stream_.rdbuf(buffer_.get());
  return true;
}

bool FileReplacer::openInPlace() {
  const int fd = openToOverwrite(target_, true);
  if (fd < 0) return false;
  // The old bytes are kept, synced, before the first new byte reaches the file.
  const std::string backup = backupPathFor(target_);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(backup).parent_path(), error);
  const int copy = createPrivate(backup);
  if (copy < 0 || !copyFile(target_, copy)) {
    closeQuietly(fd);
    (void)std::remove(backup.c_str());
    return false;
  }
  syncFolder(directoryOf(backup));
  fd_ = fd;
  backupPath_ = backup;
  return true;
}

FileReplacer::Result FileReplacer::commitInPlace(int fd, bool written) {
  const bool overwritten = written && cutHere(fd) && syncFile(fd);
  const bool closed = closeFile(fd);
  if (overwritten && closed) {
    (void)std::remove(backupPath_.c_str());
    backupPath_.clear();
    return Result::kReplaced;
  }
  restoreFromBackup();
  return Result::kCannotWrite;
}

bool FileReplacer::restoreFromBackup() {
  const int fd = openToOverwrite(target_, false);  // the backup's bytes, exactly
  return fd >= 0 && copyFile(backupPath_, fd);
}

FileReplacer::Result FileReplacer::commit() {
  if (fd_ < 0) return Result::kCannotCreate;
  stream_.flush();
  const bool written = stream_.good() && !buffer_->failed();
  const int fd = fd_;
  fd_ = -1;
  if (!backupPath_.empty()) return commitInPlace(fd, written);
  if (!finish(fd, target_, written)) {
    discard();
    return Result::kCannotWrite;
  }
  if (!moveOver(tempPath_, target_)) {
    discard();
    return Result::kCannotCreate;
  }
  tempPath_.clear();
  // A backup that a save in place cut short left is no longer needed.
  (void)std::remove(backupPathFor(target_).c_str());
  return Result::kReplaced;
}

void FileReplacer::discard() {
  stream_.rdbuf(nullptr);
  if (fd_ >= 0 && !backupPath_.empty()) {
    // Dropped midway through a save in place: the old bytes go back.
    closeQuietly(fd_);
    fd_ = -1;
    if (restoreFromBackup()) (void)std::remove(backupPath_.c_str());
    backupPath_.clear();
  }
  if (fd_ >= 0) {
    closeQuietly(fd_);  // the file is removed next; nothing of it is kept
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    (void)std::remove(tempPath_.c_str());
    tempPath_.clear();
  }
}
