#include "edit_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#include <random>
#include <system_error>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

const char EditFile::kName[] = "list.txt";

namespace {

// Writes all of `text` to `fd`, then closes it; false when either failed.
bool writeAndClose(int fd, const std::string& text) {
  size_t written = 0;
  bool ok = true;
  while (ok && written < text.size()) {
    const size_t piece = std::min<size_t>(text.size() - written, 1 << 20);
#ifdef _WIN32
    const int wrote = _write(fd, text.data() + written, static_cast<unsigned>(piece));
#else
    const ssize_t wrote = ::write(fd, text.data() + written, piece);
    if (wrote < 0 && errno == EINTR) continue;
#endif
    ok = wrote > 0;
    if (ok) written += static_cast<size_t>(wrote);
  }
#ifdef _WIN32
  return _close(fd) == 0 && ok;
#else
  return ::close(fd) == 0 && ok;
#endif
}

// Reads all that `fd` holds, then closes it; false when a read failed.
bool readAndClose(int fd, std::string& text) {
  text.clear();
  char chunk[64 << 10];
  for (;;) {
#ifdef _WIN32
    const int got = _read(fd, chunk, sizeof chunk);
#else
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
#endif
    if (got <= 0) {
#ifdef _WIN32
      _close(fd);
#else
      ::close(fd);
#endif
      return got == 0;
    }
    text.append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace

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

bool EditFile::create(const std::string& text, std::string& failure) {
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
  if (rewrite(text)) return true;
  failure = "cannot write " + path_ + ": " + std::strerror(errno);
  return false;
}

bool EditFile::rewrite(const std::string& text) {
  // A new file each time: the editor may have left a link or anything else at the name.
  if (::unlinkat(folder_, kName, 0) != 0 && errno != ENOENT) return false;
  const int fd =
      ::openat(folder_, kName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  return fd >= 0 && writeAndClose(fd, text);
}

bool EditFile::read(std::string& text) const {
  const int fd = ::openat(folder_, kName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  return readAndClose(fd, text);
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
  // As system() does: a Ctrl-C or Ctrl-\ while the editor runs is the editor's, not ours.
  struct sigaction ignore = {}, oldInterrupt, oldQuit;
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInterrupt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  const pid_t child = ::fork();
  if (child == 0) {
    ::sigaction(SIGINT, &oldInterrupt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::execl("/bin/sh", "sh", "-c", script.c_str(), command.c_str(), path_.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  bool ended = child > 0;
  while (ended && ::waitpid(child, &status, 0) < 0) ended = errno == EINTR;
  ::sigaction(SIGINT, &oldInterrupt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#else

EditFile::~EditFile() {
  if (kept_ || folderPath_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folderPath_, ignored);
}

bool EditFile::create(const std::string& text, std::string& failure) {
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
    if (CreateDirectoryA(folder.c_str(), nullptr))
      folderPath_ = folder;
    else if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  if (folderPath_.empty()) {
    failure = std::string("cannot make a folder in ") + temporary;
    return false;
  }
  path_ = folderPath_ + "\\" + kName;
  if (rewrite(text)) return true;
  failure = "cannot write " + path_;
  return false;
}

bool EditFile::rewrite(const std::string& text) {
  _unlink(path_.c_str());
  int fd = -1;
  if (_sopen_s(&fd, path_.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYNO,
               _S_IREAD | _S_IWRITE) != 0) {
    return false;
  }
  return writeAndClose(fd, text);
}

bool EditFile::read(std::string& text) const {
  int fd = -1;
  if (_sopen_s(&fd, path_.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0) return false;
  return readAndClose(fd, text);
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
