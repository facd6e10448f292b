#include "file_replacer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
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
#include <cstdlib>
#endif

namespace {

constexpr size_t kBufferSize = 1 << 20;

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

// The prefix of the temporary files beside `target`: hidden, and named after it.
std::string temporaryPrefix(const std::string& target) { return "." + baseNameOf(target) + "."; }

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

#endif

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
        !entry->is_regular_file(error)) {
      continue;
    }
    // One that cannot be removed stays: it takes nothing from the save.
    std::error_code ignored;
    fs::remove(entry->path(), ignored);
  }
}

bool FileReplacer::open() {
  if (!createBeside(target_, fd_, tempPath_)) return false;
  buffer_ = std::make_unique<Buffer>(fd_);
  stream_.rdbuf(buffer_.get());
  return true;
}

FileReplacer::Result FileReplacer::commit() {
  if (fd_ < 0) return Result::kCannotCreate;
  stream_.flush();
  const bool written = stream_.good() && !buffer_->failed();
  const int fd = fd_;
  fd_ = -1;
  if (!finish(fd, target_, written)) {
    discard();
    return Result::kCannotWrite;
  }
  if (!moveOver(tempPath_, target_)) {
    discard();
    return Result::kCannotCreate;
  }
  tempPath_.clear();
  return Result::kReplaced;
}

void FileReplacer::discard() {
  stream_.rdbuf(nullptr);
  if (fd_ >= 0) {
    closeQuietly(fd_);  // the file is removed next; nothing of it is kept
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    (void)std::remove(tempPath_.c_str());
    tempPath_.clear();
  }
}
