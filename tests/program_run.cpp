/*
 * Drives the tested program as a child process in a chosen folder and collects what it prints and
 * how it ends. An interactive run goes through start(), then pairs of await() and type(), then
 * finish() or kill(); run() plays a whole list of steps that way over two pipes. The descriptors,
 * the child's pid and the text printed so far are members shared by these calls, so a ProgramRun
 * holds one interactive run at a time. The two one-shot runs keep their descriptors local, one
 * sending output to files, the other to a pseudo-terminal. The children all pass through
 * takeTheRunsPlace() before exec, which applies the settings made beforehand.
 */
#include "program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

// Compared byte for byte with the end of the output, so the trailing blank here and the newline of
// the next prompt are part of the match.
const char kChoicePrompt[] = "請選擇功能 : ";
const char kPausePrompt[] = "Press <enter> to continue ...\n";

// The null third member means that play() has nothing to do between the prompt and the typing.
Step choose(const std::string& choice) { return {kChoicePrompt, choice + "\n", nullptr}; }
Step pressEnter() { return {kPausePrompt, "\n", nullptr}; }

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Folds each CR LF of `text` from `from` on into LF.
void foldLineEnds(std::string& text, size_t from) {
  // Compacts in place: kept never passes i, so no byte is overwritten before it is read. A CR
  // without an LF after it stays: "a\r\nb\r" becomes "a\nb\r".
  size_t kept = from;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text.resize(kept);
}

}  // namespace

// The environment variable wins over the path built into the tests, so another build can be tested
// without recompiling them.
const char* programUnderTest() {
  const char* program = std::getenv("COURSES_PROGRAM");
  return program != nullptr ? program : COURSES_BINARY;
}

// Judged by the name alone, and case counts. The answer decides whether Wine starts the program
// and whether its line ends are folded.
bool windowsProgram() {
  const std::string program = programUnderTest();
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

// The path as the program under test would write it: for a Windows program "/tmp/a" becomes
// "Z:\tmp\a", as Wine shows the root folder as drive Z: by default.
std::string spelled(const std::string& path) {
  if (!windowsProgram()) return path;
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

std::string lineEndsFolded(std::string text) {
  foldLineEnds(text, 0);
  return text;
}

// Expects plain LF text: an LF that already has a CR before it would get a second one.
std::string withPlatformLineEnds(const std::string& text) {
  if (!windowsProgram()) return text;
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

void ProgramRun::appendPrinted(const char* data, size_t size) {
  rawPrinted_.append(data, size);
  const size_t before = printed_.size();
  // Folding starts one byte before the new piece: with "x\r" held and "\ny" arriving, it begins at
  // the CR and leaves "x\ny". Text before that was folded already and is not scanned again.
  printed_.append(data, size);
  // A CR at the end of the last piece may be the start of a CR LF.
  if (windowsProgram()) foldLineEnds(printed_, before > 0 ? before - 1 : 0);
}

// Returns true when done() holds or the output has ended, and false when the patience runs out or
// reading fails. As the end of output counts as true, a caller that needs the condition itself
// must test it again, as await() does.
bool ProgramRun::readUntil(const std::function<bool(const std::string&)>& done) {
  // One deadline for the whole call: output that trickles in does not extend it.
  const auto deadline = std::chrono::steady_clock::now() + patience_;
  while (!done(printed_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{output_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides whether to
    // go on.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    const ssize_t got = ::read(output_, chunk, sizeof chunk);
    if (got <= 0) return done(printed_) || got == 0;
    appendPrinted(chunk, static_cast<size_t>(got));
  }
  return true;
}

ProgramRun::ProgramRun() {
  // mkdtemp replaces the X's in this string itself, so afterwards pattern is the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "courses-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  folder_ = pattern;
}

// Works in a folder that belongs to the caller: the destructor leaves it and its state folder in
// place.
ProgramRun::ProgramRun(const std::string& folder) : folder_(folder), ownsFolder_(false) {}

ProgramRun::~ProgramRun() {
  // The overloads that take an error code do not throw for a failed removal, which must not escape
  // from a destructor.
  std::error_code ignored;
  if (!programFolder_.empty()) std::filesystem::remove_all(programFolder_, ignored);
  if (ownsFolder_) std::filesystem::remove_all(folder_, ignored);
  if (ownsFolder_) std::filesystem::remove_all(stateHome(), ignored);
}

// Stands beside the run's folder, not in it, so listing() does not show it.
std::string ProgramRun::stateHome() const { return folder_ + ".state"; }

void ProgramRun::writeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffered bytes, so the check after it also sees a write that fails only at
  // that point.
  out.close();
  ASSERT_TRUE(out) << "cannot write " << path(name);
}

std::string ProgramRun::readFile(const std::string& name) const {
  std::string bytes = readRawFile(name);
  if (windowsProgram()) foldLineEnds(bytes, 0);
  return bytes;
}

std::string ProgramRun::readRawFile(const std::string& name) const {
  // A file that cannot be opened reads as an empty string, so a test that must tell missing from
  // empty has to look at listing().
  std::ifstream in(path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ProgramRun::listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is read in no specified order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// Needs root, and returns false without it so that the test can skip. It only records the user;
// the child changes to it just before exec, and the test itself stays root.
bool ProgramRun::runAs(int uid, int gid, const std::vector<int>& groups) {
  if (::geteuid() != 0) return false;
  // The build may stand in a folder that the user may not enter (a private checkout): the
  // program runs from a copy that they may.
  if (programCopy_.empty()) {
    // mkdtemp makes a folder that only its owner may enter, hence the chmod to 0755. The copy is
    // made once and serves later calls too.
    std::string copyFolder = "/tmp/courses-program-XXXXXX";
    if (::mkdtemp(copyFolder.data()) == nullptr || ::chmod(copyFolder.c_str(), 0755) != 0) {
      ADD_FAILURE() << "cannot make a folder for the program";
      return false;
    }
    programFolder_ = copyFolder;
    programCopy_ = copyFolder + "/courses";
    std::error_code error;
    std::filesystem::copy_file(programUnderTest(), programCopy_, error);
    if (error || ::chmod(programCopy_.c_str(), 0755) != 0) {
      ADD_FAILURE() << "cannot copy the program to " << programCopy_;
      return false;
    }
  }
  uid_ = uid;
  gid_ = gid;
  groups_ = groups;
  return true;
}

bool ProgramRun::runAsNobodyInAReadOnlyFolder() {
  constexpr int kNobody = 65534;
  if (::geteuid() != 0) return false;
  // The one place the user may write: the run's folder stays root's, and mode 0755 lets others
  // enter and read it but create nothing there.
  std::filesystem::create_directory(path("state"));
  if (::chmod(folder_.c_str(), 0755) != 0 ||
      ::chown(path("state").c_str(), kNobody, kNobody) != 0) {
    ADD_FAILURE() << "cannot prepare " << folder_;
    return false;
  }
  return runAs(kNobody, kNobody);
}

bool enterFolder(const std::string& folder) {
  if (::chdir(folder.c_str()) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
  // Deeper than the system's longest path: a step at a time, as a person would cd there.
  if (!folder.empty() && folder[0] == '/' && ::chdir("/") != 0) return false;
  // Each step is a relative chdir of one name, so no single call gets a long path. Empty names, as
  // in "a//b", are skipped.
  for (size_t at = 0; at < folder.size();) {
    const size_t end = std::min(folder.find('/', at), folder.size());
    if (end > at && ::chdir(folder.substr(at, end - at).c_str()) != 0) return false;
    at = end + 1;
  }
  return true;
}

bool underValgrind() { return std::getenv("COURSES_VALGRIND") != nullptr; }

// Builds a relative path of 'd' names such that the full Windows spelling of vemo2.txt inside it
// has exactly `length` characters. `length` must not be below the fixed part, as the subtraction
// is unsigned. With a base folder of 30 characters the fixed part is 47, so length 300 leaves 253:
// names of 100, 100 and 51 and two slashes.
std::string folderForPathLength(const ProgramRun& base, size_t length) {
  const size_t fixed = std::string("\\\\?\\Z:").size() + base.folder().size() + 1 +
                       std::string("\\vemo2.txt").size();
  std::string relative;
  for (size_t left = length - fixed; left > 0;) {
    size_t name = std::min<size_t>(left, 100);
    // With 101 left, a name of 100 would leave room for just a slash; 99, a slash and 1 fill it
    // exactly.
    if (left - name == 1) --name;  // a slash alone would end the path: no name is empty
    relative += std::string(name, 'd');
    left -= name;
    if (left > 0) {
      relative += '/';
      --left;
    }
  }
  return relative;
}

// Runs in the child between fork and exec, so the changes to environment, limits and user never
// reach the test process.
void ProgramRun::takeTheRunsPlace() const {
  // Negative means no limit; 0 is a real limit, under which a file cannot grow at all.
  if (fileSizeLimit_ >= 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of killing
    const rlimit limit{static_cast<rlim_t>(fileSizeLimit_), static_cast<rlim_t>(fileSizeLimit_)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (umask_ >= 0) ::umask(static_cast<mode_t>(umask_));
  if (!winePrefix_.empty()) ::setenv("WINEPREFIX", winePrefix_.c_str(), 1);
  if (!preload_.empty()) {
    ::setenv("LD_PRELOAD", preload_.c_str(), 1);
    // The sanitizers' runtime is not first among the program's libraries then.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS",
             (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
  }
  // The C locale unless the test asks for another, whatever the tester's own is (the Windows
  // program's is the Wine prefix's, which a test may set through the environment).
  if (!locale_.empty()) {
    ::setenv("LC_ALL", locale_.c_str(), 1);
  } else if (!windowsProgram()) {
    ::setenv("LC_ALL", "C", 1);
  } else if (std::getenv("LANGUAGE") == nullptr) {
    ::setenv("LANGUAGE", "en", 1);  // the prefix's locale (Chinese, say) speaks English too
  }
  // The earlier versions that its saves keep are the run's, never the tester's own.
  if (uid_ < 0 && std::getenv("XDG_STATE_HOME") == nullptr) {
    ::setenv("XDG_STATE_HOME", stateHome().c_str(), 1);
  }
  // The user changes last, and the groups before the user: once setuid has given up root,
  // setgroups and setgid would be refused. A failure ends the child with 126 rather than running
  // the program as root.
  if (uid_ >= 0) {
    const std::vector<gid_t> groups(groups_.begin(), groups_.end());
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(static_cast<gid_t>(gid_)) != 0 ||
        ::setuid(static_cast<uid_t>(uid_)) != 0) {
      ::_exit(126);
    }
  }
}

void ProgramRun::start() {
  int input[2];
  int output[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0) {
    ADD_FAILURE() << "cannot make pipes";
    return;
  }
  printed_.clear();
  rawPrinted_.clear();
  answered_ = 0;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ::close(input[0]);
    ::close(input[1]);
    ::close(output[0]);
    ::close(output[1]);
    // The child has closed its copy of the pipe's writing end by now; if it kept one, the program
    // would never see the end of its input when finish() closes input_.
    takeTheRunsPlace();
    const char* program = !program_.empty()      ? program_.c_str()
                          : programCopy_.empty() ? programUnderTest()
                                                 : programCopy_.c_str();
    // argv points into these strings, so the list must be complete before the pointers are taken.
    std::vector<std::string> words;  // the program's own name first, as a shell gives it
    const char* started = program;
    if (windowsProgram()) {
      started = "wine";
      words = {"wine", program};
    } else if (underValgrind()) {
      words = {"valgrind",
               "-q",
               "--error-exitcode=99",
               "--leak-check=full",
               "--show-leak-kinds=definite,indirect",
               "--errors-for-leak-kinds=definite,indirect",
               program};
      started = "valgrind";
    } else {
      words = {"courses"};
    }
    words.insert(words.end(), arguments_.begin(), arguments_.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The folder is entered after the change of user, so that user's rights apply. Exit status 127
    // means that the folder or the program could not be reached.
    if (enterFolder(folder_)) ::execvp(started, argv.data());
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  // The parent has closed the child's ends; with its own copy of the output's writing end open,
  // reading would never come to an end.
  input_ = input[1];
  output_ = output[0];
  ::signal(SIGPIPE, SIG_IGN);  // a program that ended early must not kill the test
}

namespace {

// A new empty file among the temporary files, open for the program to write.
int scratchFile(std::string& path) {
  // mkstemp writes the real name into path, which the caller needs for takeFile(). The file is
  // opened before the fork, so a run as another user can still write through the inherited
  // descriptor.
  path = (std::filesystem::temp_directory_path() / "courses-output-XXXXXX").string();
  return ::mkstemp(path.data());
}

std::string takeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(path.c_str());
  return bytes;
}

}  // namespace

// Output goes to files, not pipes, so the parent can simply wait: no full pipe can block the
// program, and stdout and stderr stay apart.
Ran ProgramRun::runWithOptions(const std::vector<std::string>& options) const {
  std::string outPath, errPath;
  const int out = scratchFile(outPath);
  const int err = scratchFile(errPath);
  std::vector<std::string> words;
  if (windowsProgram()) words.push_back("wine");
  words.push_back(programCopy_.empty() ? programUnderTest() : programCopy_);
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // Caps the address space of the child alone, before exec, so the program starts under the
    // limit.
    if (memoryLimit_ >= 0) {
      const rlimit limit{static_cast<rlim_t>(memoryLimit_), static_cast<rlim_t>(memoryLimit_)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    takeTheRunsPlace();
    if (enterFolder(folder_)) ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out);
  ::close(err);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Ran ran;
  ran.out = takeFile(outPath);
  ran.err = takeFile(errPath);
  // Only stderr is folded; stdout keeps its exact bytes, so a test can check the line ends of an
  // export.
  if (windowsProgram()) foldLineEnds(ran.err, 0);
  // A death by signal is reported as a shell does: SIGKILL, number 9, gives 137.
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

Ran ProgramRun::runAtTerminal(const std::vector<std::string>& options,
                              const std::string& typed) const {
  std::vector<std::string> words = {programCopy_.empty() ? programUnderTest() : programCopy_};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int terminal = -1;
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 100;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (pid == 0) {
    takeTheRunsPlace();
    if (enterFolder(folder_)) ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  Ran ran;
  if (pid < 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return ran;
  }
  // What is typed waits in the terminal until the program reads it.
  if (!typed.empty() && ::write(terminal, typed.data(), typed.size()) < 0) ADD_FAILURE();
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got > 0) {
      ran.out.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO: the program and all it started are gone
    }
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

// The prompt must stand at the very end of the output, since the program then waits for input. It
// is tested again after readUntil(), which also returns true when the program has ended without
// prompting.
bool ProgramRun::await(const std::string& awaited) {
  // Only output that came after the last answer can be the prompt for the next one.
  const auto prompted = [&](const std::string& so_far) {
    return so_far.size() > answered_ && endsWith(so_far, awaited);
  };
  return readUntil(prompted) && prompted(printed_);
}

void ProgramRun::type(const std::string& text) {
  // Set before the first byte is written, so whatever arrives during the typing already counts as
  // new. With 120 bytes printed, the next prompt needs output beyond byte 120.
  answered_ = printed_.size();
  // Keep reading while typing: a program that prints much for a long script must not block
  // on a full pipe while the test blocks on typing.
  size_t typed = 0;
  while (typed < text.size()) {
    pollfd ready[2] = {{input_, POLLOUT, 0}, {output_, POLLIN, 0}};
    if (::poll(ready, 2, 1000) < 0) continue;
    if (ready[1].revents & (POLLIN | POLLHUP)) {
      char chunk[65536];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got > 0) appendPrinted(chunk, static_cast<size_t>(got));
    }
    if (ready[0].revents & (POLLERR | POLLHUP)) return;  // the program has ended
    if (ready[0].revents & POLLOUT) {
      // A pipe that polls as writable takes PIPE_BUF bytes without blocking; a larger piece could
      // block here while the program blocks on its own output.
      const size_t piece = std::min<size_t>(text.size() - typed, PIPE_BUF);
      const ssize_t wrote = ::write(input_, text.data() + typed, piece);
      if (wrote < 0) return;
      typed += static_cast<size_t>(wrote);
    }
  }
}

// Closing the input gives the program end of file. The condition is never true, so readUntil()
// collects everything up to the end of output or gives up after the patience. Call this or kill()
// once for each start(), as both close the descriptors and reap the child.
std::string ProgramRun::finish() {
  ::close(input_);
  if (!readUntil([](const std::string&) { return false; })) {
    ADD_FAILURE() << "the program did not end; output:\n" << printed_;
    ::kill(pid_, SIGKILL);
  }
  reap();
  return printed_;
}

void ProgramRun::kill() {
  ::kill(pid_, SIGKILL);
  ::close(input_);
  reap();
}

// Waits without a time limit, so the callers see to it first that the program's output has ended
// or that it has been killed.
void ProgramRun::reap() {
  ::close(output_);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ProgramRun::play(const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (!await(step.awaited)) {
      ADD_FAILURE() << "the prompt before typing \"" << step.typed << "\" never came; output:\n"
                    << printed_;
      return false;
    }
    // Runs while the program waits at its prompt, so a test can change files at a known point in
    // the run.
    if (step.first) step.first();
    type(step.typed);
  }
  return true;
}

std::string ProgramRun::run(const std::vector<Step>& steps) {
  start();
  play(steps);
  // Called even when a step failed, so the child is still reaped and its descriptors closed.
  const std::string printed = finish();
  // start() has valgrind exit with 99 for the errors it finds; any other nonzero status fails here
  // as well.
  if (underValgrind()) {
    EXPECT_EQ(exitStatus_, 0) << "memcheck found errors; output:\n" << printed;
  }
  return printed;
}
