#include "file_replacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <streambuf>
#include <vector>

namespace {

constexpr size_t kBufferSize = 1 << 20;

// Writes all of [data, data + size) to `fd`; false on any error.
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

// The file that `path` names: a symbolic link's target, so that the link survives.
std::string resolveTarget(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The permission bits for the new file: the old file's, or what a new file would get.
mode_t permissionsFor(const std::string& target) {
  struct stat info;
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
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

bool FileReplacer::open() {
  std::string base = target_.substr(target_.rfind('/') + 1);
  std::string pattern = directoryOf(target_) + "/." + base + ".XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) return false;
  tempPath_ = pattern;
  buffer_ = std::make_unique<Buffer>(fd_);
  stream_.rdbuf(buffer_.get());
  return true;
}

FileReplacer::Result FileReplacer::commit() {
  const Result finished = finishFile();
  if (finished != Result::kReplaced) {
    discard();
    return finished;
  }
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    discard();
    return Result::kCannotCreate;
  }
  tempPath_.clear();
  // Make the rename itself durable. The new bytes are in place whatever this answers, and some
  // file systems cannot sync a folder, so its result changes nothing.
  const int folder = ::open(directoryOf(target_).c_str(), O_RDONLY);
  if (folder >= 0) {
    (void)::fsync(folder);
    (void)::close(folder);
  }
  return Result::kReplaced;
}

// Flushes, syncs and closes the temporary file, with the old file's permission bits.
FileReplacer::Result FileReplacer::finishFile() {
  if (fd_ < 0) return Result::kCannotCreate;
  stream_.flush();
  const bool written = stream_.good() && !buffer_->failed();
  if (::fchmod(fd_, permissionsFor(target_)) != 0) return Result::kCannotCreate;
  const bool synced = written && ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return synced && closed ? Result::kReplaced : Result::kCannotWrite;
}

void FileReplacer::discard() {
  stream_.rdbuf(nullptr);
  if (fd_ >= 0) {
    (void)::close(fd_);  // the file is removed next; nothing of it is kept
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    (void)::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
}
