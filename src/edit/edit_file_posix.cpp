#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/messages.h"
#include "edit/edit_file.h"
#include "files/backup_folder.h"

extern char** environ;

namespace {

// True when no other user can rename or replace what this user makes in `folder`: it is this
// user's or the system's, and others may not write it, or only as in /tmp, where the sticky
// bit keeps each user's names their own.
bool keepsNamesApart(const std::string& folder) {
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (info.st_uid != ::geteuid() && info.st_uid != 0) return false;
  return (info.st_mode & 022) == 0 || (info.st_mode & S_ISVTX) != 0;
}

// True when the folder open at `folder` is this user's and closed to every other user.
bool isPrivate(int folder) {
  struct stat info;
  return ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

// Where the text's folder is made: $TMPDIR, else /tmp; where others could swap the folder
// there, this user's private state folder instead. Empty, with why in `failure`, when there is
// none of these.
std::string temporaryFolder(std::string& failure) {
  const char* set = std::getenv("TMPDIR");
  const std::string folder = set != nullptr && *set != '\0' ? set : "/tmp";
  if (keepsNamesApart(folder)) return folder;
  BackupFolder state;
  std::string why;
  if (state.open(why)) return BackupFolder::location().native();
  failure = messages::tr("{1} may be written by other users, and {2} {3}",
                         {folder, BackupFolder::location().native(), why});
  return std::string();
}

// The full path of `program` in a folder of the PATH; empty when there is none. Only a folder
// named from the root counts: an empty entry or a relative one means the current folder, where
// another user of a shared folder could have put a program of that name.
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    const std::string candidate = folder + "/" + program;
    if (!folder.empty() && folder[0] == '/' && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

// What a signal handler needs, set up before any signal is watched: the handler may use
// nothing that is not safe in a signal handler.
int signalFolder = -1;
char signalFolderPath[4096];
char keptMessage[4352];
size_t keptMessageSize = 0;
volatile sig_atomic_t keepOnSignal = 0;
constexpr int kWatched[] = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};

void endInOrder(int signal) {
  if (keepOnSignal) {
    (void)!::write(STDERR_FILENO, keptMessage, keptMessageSize);
  } else {
    (void)::unlinkat(signalFolder, EditFile::kName, 0);
    (void)::rmdir(signalFolderPath);
  }
  ::signal(signal, SIG_DFL);  // and ends as the signal would have ended it
  ::raise(signal);
}

}  // namespace

void EditFile::watchSignals() {
  const std::string path = folderPath_.native();
  const std::string message =
      messages::tr("vemo2.txt was not saved; the edited text is kept in {1}\n", {path_.native()});
  if (path.size() >= sizeof signalFolderPath || message.size() > sizeof keptMessage) return;
  std::memcpy(signalFolderPath, path.c_str(), path.size() + 1);
  std::memcpy(keptMessage, message.data(), message.size());
  keptMessageSize = message.size();
  signalFolder = folder_;
  struct sigaction action = {};
  action.sa_handler = endInOrder;
  sigemptyset(&action.sa_mask);
  for (const int signal : kWatched) {
    struct sigaction old;
    // A signal that the program was started to ignore stays ignored.
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      ::sigaction(signal, &action, nullptr);
    }
  }
  watching_ = true;
}

void EditFile::keepOnSignal(bool keep) { ::keepOnSignal = keep ? 1 : 0; }

void EditFile::release() {
  if (watching_) {
    for (const int signal : kWatched) {
      struct sigaction old;
      if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == endInOrder) {
        ::signal(signal, SIG_DFL);
      }
    }
  }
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
    // By its path only while that still names this folder: another's folder there stays.
    if (inPlace()) ::rmdir(folderPath_.c_str());
  }
  ::close(folder_);
}

bool EditFile::inPlace() const {
  struct stat opened, named;
  return ::fstat(folder_, &opened) == 0 && ::lstat(folderPath_.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool EditFile::create(std::string& failure) {
  const std::string folder = temporaryFolder(failure);
  if (folder.empty()) return false;
  std::string pattern = folder + "/courses-edit-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    failure = messages::tr("cannot make a folder in {1}: {2}", {folder, std::strerror(errno)});
    return false;
  }
  folderPath_ = pattern;
  path_ = folderPath_ / kName;
  folder_ = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_ < 0 || !isPrivate(folder_)) {
    failure = messages::tr("{1} is not a folder of this user's alone", {folderPath_.native()});
    return false;
  }
  if (rewrite()) return true;
  failure = messages::tr("cannot write {1}: {2}", {path_.native(), std::strerror(errno)});
  return false;
}

bool EditFile::adopt(const std::filesystem::path& text) {
  const int folder =
      ::open(text.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  if (!isPrivate(folder)) {
    (void)::close(folder);
    return false;
  }
  folder_ = folder;
  folderPath_ = text.parent_path();
  path_ = text;
  return true;
}

int EditFile::openNew() {
  // A new file each time: the editor may have left a link or anything else at the name.
  if (::unlinkat(folder_, kName, 0) != 0 && errno != ENOENT) return -1;
  return ::openat(folder_, kName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int EditFile::openToRead(size_t* size) const {
  const int fd = ::openat(folder_, kName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // What the folder holds is this user's: anything else, or a file linked from elsewhere, is
  // not a text that this user made.
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      info.st_nlink != 1) {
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
  // By its full path: the shell would look in the PATH's current folder too.
  for (const char* program : {"editor", "vi"}) {
    const std::string found = onPath(program);
    if (!found.empty()) return found;
  }
  return "/usr/bin/vi";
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
  // The shell's word for a command it could not find (the editor is not installed).
  editorMissing_ = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127;
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
