#include "edit_file.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#include <random>
#include <system_error>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;
#endif

#include "file_output_buffer.h"
#include "fingerprint.h"

const char EditFile::kName[] = "list.txt";

namespace {

// Reads up to `size` bytes into `data`: how many, 0 at the end, -1 when the read failed.
long readSome(int fd, char* data, size_t size) {
#ifdef _WIN32
  return _read(fd, data, static_cast<unsigned>(size));
#else
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
#endif
}

bool closeFile(int fd) {
#ifdef _WIN32
  return _close(fd) == 0;
#else
  return ::close(fd) == 0;
#endif
}

}  // namespace

// Writes the text to the file through a buffer, and keeps the fingerprint of all it wrote.
class EditFile::Buffer : public FileOutputBuffer {
 public:
  explicit Buffer(int fd) : FileOutputBuffer(fd, 64 << 10), fd_(fd) {}
  ~Buffer() override {
    if (fd_ >= 0) closeFile(fd_);
  }

  // True when every byte reached the file and it was closed well.
  bool finish() {
    const bool drained = pubsync() == 0;
    const bool closed = fd_ >= 0 && closeFile(fd_);
    fd_ = -1;
    return drained && closed;
  }
  const Fingerprint& written() const { return written_; }
  size_t size() const { return size_; }

 protected:
  void writing(const char* data, size_t size) override {
    written_.add(data, size);
    size_ += size;
  }

 private:
  int fd_;
  Fingerprint written_;
  size_t size_ = 0;
};

EditFile::EditFile() : buffer_(std::make_unique<Buffer>(-1)), stream_(buffer_.get()) {}

bool EditFile::rewrite() {
  const int fd = openNew();
  buffer_ = std::make_unique<Buffer>(fd);
  stream_.rdbuf(buffer_.get());  // which also clears the stream's state
  return fd >= 0;
}

bool EditFile::finishWriting() {
  stream_.flush();
  return buffer_->finish() && static_cast<bool>(stream_);
}

bool EditFile::unchanged() const {
  size_t size = 0;
  const int fd = openToRead(&size);
  if (fd < 0) return false;
  // Looked at in pieces, never held whole: most edits change the size anyway.
  Fingerprint now;
  long got = 0;
  if (size == buffer_->size()) {
    std::vector<char> chunk(64 << 10);
    while ((got = readSome(fd, chunk.data(), chunk.size())) > 0) {
      now.add(chunk.data(), static_cast<size_t>(got));
    }
  }
  closeFile(fd);
  return size == buffer_->size() && got == 0 && now == buffer_->written();
}

bool EditFile::read(std::string& text) const {
  size_t size = 0;
  const int fd = openToRead(&size);
  if (fd < 0) return false;
  text.clear();
  text.reserve(size);
  std::vector<char> chunk(64 << 10);
  long got;
  while ((got = readSome(fd, chunk.data(), chunk.size())) > 0) {
    text.append(chunk.data(), static_cast<size_t>(got));
  }
  closeFile(fd);
  return got == 0;
}

#ifndef _WIN32

namespace {

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// True when `program` is a program on the PATH.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

EditFile::~EditFile() {
  if (folder_ < 0) return;
  if (!kept_) {
    // The folder is this run's own, closed to others: what an editor left there (a backup, a
    // swap file) goes with it.
    const int listed = ::dup(folder_);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries != nullptr) {
      while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ::unlinkat(folder_, entry->d_name, 0);
      }
      ::closedir(entries);
    } else if (listed >= 0) {
      ::close(listed);
    }
    ::rmdir(folderPath_.c_str());
  }
  ::close(folder_);
}

bool EditFile::create(std::string& failure) {
  std::string pattern = temporaryFolder() + "/courses-edit-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    failure = "cannot make a folder in " + temporaryFolder() + ": " + std::strerror(errno);
    return false;
  }
  folderPath_ = pattern;
  path_ = folderPath_ + "/" + kName;
  folder_ = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info;
  if (folder_ < 0 || ::fstat(folder_, &info) != 0 || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    failure = folderPath_ + " is not a folder of this user's alone";
    return false;
  }
  if (rewrite()) return true;
  failure = "cannot write " + path_ + ": " + std::strerror(errno);
  return false;
}

int EditFile::openNew() {
  // A new file each time: the editor may have left a link or anything else at the name.
  if (::unlinkat(folder_, kName, 0) != 0 && errno != ENOENT) return -1;
  return ::openat(folder_, kName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int EditFile::openToRead(size_t* size) const {
  const int fd = ::openat(folder_, kName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (size != nullptr) *size = static_cast<size_t>(info.st_size);
  return fd;
}

std::string EditFile::editor() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return onPath("editor") ? "editor" : "vi";
}

bool EditFile::edit() const {
  const std::string command = editor();
  // As git runs an editor: the setting is a command line, the file its last word.
  const std::string script = command + " \"$@\"";
  // As system() does: a Ctrl-C or Ctrl-\\ while the editor runs is the editor's, not ours;
  // the editor gets them as they would be without us.
  struct sigaction ignore = {}, oldInterrupt, oldQuit;
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInterrupt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t reset;
  sigemptyset(&reset);
  if (oldInterrupt.sa_handler != SIG_IGN) sigaddset(&reset, SIGINT);
  if (oldQuit.sa_handler != SIG_IGN) sigaddset(&reset, SIGQUIT);
  ::posix_spawnattr_setsigdefault(&attributes, &reset);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // Spawned, not forked: a large list's pages are not copied on the way to the editor.
  const char* argv[] = {"sh", "-c", script.c_str(), command.c_str(), path_.c_str(), nullptr};
  pid_t child = -1;
  const bool started = ::posix_spawn(&child, "/bin/sh", nullptr, &attributes,
                                     const_cast<char* const*>(argv), environ) == 0;
  ::posix_spawnattr_destroy(&attributes);
  int status = 0;
  bool ended = started;
  while (ended && ::waitpid(child, &status, 0) < 0) ended = errno == EINTR;
  ::sigaction(SIGINT, &oldInterrupt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#else

EditFile::~EditFile() {
  // A file still open for writing cannot be removed here: it is closed first.
  stream_.rdbuf(nullptr);
  buffer_.reset();
  if (kept_ || folderPath_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folderPath_, ignored);
}

bool EditFile::create(std::string& failure) {
  char temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof temporary, temporary);
  if (length == 0 || length > MAX_PATH) {
    failure = "no folder for temporary files";
    return false;
  }
  // The user's own temporary folder: what is made in it is the user's alone.
  std::random_device random;
  const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100 && folderPath_.empty(); ++attempt) {
    std::string folder = std::string(temporary) + "courses-edit-";
    for (int i = 0; i < 8; ++i) folder += letters[random() % (sizeof letters - 1)];
    if (CreateDirectoryA(folder.c_str(), nullptr)) {
      folderPath_ = folder;
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  if (folderPath_.empty()) {
    failure = std::string("cannot make a folder in ") + temporary;
    return false;
  }
  path_ = folderPath_ + "\\" + kName;
  if (rewrite()) return true;
  failure = "cannot write " + path_;
  return false;
}

int EditFile::openNew() {
  _unlink(path_.c_str());
  int fd = -1;
  if (_sopen_s(&fd, path_.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYNO,
               _S_IREAD | _S_IWRITE) != 0) {
    return -1;
  }
  return fd;
}

int EditFile::openToRead(size_t* size) const {
  int fd = -1;
  if (_sopen_s(&fd, path_.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0) return -1;
  struct _stat64 info;
  if (size != nullptr && _fstat64(fd, &info) == 0) *size = static_cast<size_t>(info.st_size);
  return fd;
}

std::string EditFile::editor() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "notepad";
}

bool EditFile::edit() const {
  // Through the command interpreter, as a command line with the file's path last.
  const std::string command = editor() + " \"" + path_ + "\"";
  return std::system(command.c_str()) == 0;
}

#endif
