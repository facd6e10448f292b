// ProgramRun runs the built program in a fresh temporary folder, types a script of answers,
// each only once the output has reached the prompt it answers, and collects every byte the
// program prints. A prompt that never appears (a missing flush, say) fails the test after a
// few seconds instead of hanging it.
//
// The program is build/courses, or the one that COURSES_PROGRAM names; a Windows program
// (.exe) runs under Wine. A Windows program ends its lines with CR LF, on the console and in
// the data file: what it prints and readFile() fold them into LF, so that every test
// compares the same bytes on both platforms.
#ifndef COURSES_TESTS_PROGRAM_RUN_H_
#define COURSES_TESTS_PROGRAM_RUN_H_

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// What a run of the program with options left: its two outputs apart, and its exit status.
struct Ran {
  std::string out;  // standard output, its bytes as they came
  std::string err;  // standard error, line ends folded into LF
  int status = -1;
};

struct Step {
  std::string awaited;          // the new output must end with this before typing
  std::string typed;            // what the user types then
  std::function<void()> first;  // done once the prompt is there, before typing; may be empty
};

class ProgramRun {
 public:
  ProgramRun();
  // A run in the folder of another: a second copy of the program on the same data file. The
  // folder stays with the run that made it.
  explicit ProgramRun(const std::string& folder);
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun();  // removes the folder

  const std::string& folder() const { return folder_; }
  // A path inside the folder.
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  void writeFile(const std::string& name, const std::string& bytes) const;
  // The file, with the program's line ends folded into LF.
  std::string readFile(const std::string& name) const;
  // The file's bytes as they are.
  std::string readRawFile(const std::string& name) const;
  // The names in the folder, sorted.
  std::vector<std::string> listing() const;

  // The state folder of the run's user, unless XDG_STATE_HOME names another: beside the
  // run's folder, and removed with it; the program keeps the history of its saves in it.
  std::string stateHome() const;

  // Limits the size of any file the program writes, so that a save meets a full disk.
  void limitFileSize(long bytes) { fileSizeLimit_ = bytes; }
  // Limits the memory that runWithOptions() gives the program, so that it runs out.
  void limitMemory(long bytes) { memoryLimit_ = bytes; }
  // Runs the program as the user nobody in a folder that nobody may read but not write, with
  // a folder "state" of nobody's own beside the data file. False when the tests do not run
  // as root, who alone can arrange that.
  bool runAsNobodyInAReadOnlyFolder();
  // Runs the program as the user `uid` (any number: no account is needed) of the group `gid`,
  // who also belongs to `groups`. False when the tests do not run as root.
  bool runAs(int uid, int gid, const std::vector<int>& groups = {});
  // Runs the program in the locale `locale` (LC_ALL), not the C locale.
  void useLocale(const std::string& locale) { locale_ = locale; }
  // Runs the program with `mask` as its umask.
  void useUmask(int mask) { umask_ = mask; }
  // Runs the Windows program under the Wine prefix `prefix`: another prefix, with a wine
  // server of its own, is another PC on the same shared folder.
  void useWinePrefix(const std::string& prefix) { winePrefix_ = prefix; }
  // Runs the program with the library `library` loaded first (LD_PRELOAD), to stand in for
  // some of the system's calls; none for empty.
  void usePreload(const std::string& library) { preload_ = library; }
  // Runs `program` instead of the program under test (a Windows program under Wine).
  void useProgram(const std::string& program) { program_ = program; }
  // Starts the program of run() with `words` on its command line.
  void useArguments(const std::vector<std::string>& words) { arguments_ = words; }
  // How long a prompt may take to come before the test fails (20 s unless set).
  void setPatience(std::chrono::seconds patience) { patience_ = patience; }

  // Runs the program through `steps`, then ends its input and waits for it to end. Returns all
  // it printed; exitStatus() tells how it ended.
  std::string run(const std::vector<Step>& steps);
  int exitStatus() const { return exitStatus_; }
  // All the program printed, its line ends as they came.
  const std::string& rawPrinted() const { return rawPrinted_; }

  // Runs the program with the command line `options` in the folder, with no input at all, as
  // the run's user, with its limits.
  Ran runWithOptions(const std::vector<std::string>& options) const;
  // The same at a terminal (a pseudo-terminal of its own, 100 columns wide), `typed` typed
  // there: `out` holds every byte that reached the terminal, standard error's too, as the
  // terminal got them (its line ends CR LF).
  Ran runAtTerminal(const std::vector<std::string>& options, const std::string& typed) const;

  // The pieces of run(), for tests that need to step in between.
  void start();
  // Types each step's text once its prompt is there; false (and a test failure) when a prompt
  // never came.
  bool play(const std::vector<Step>& steps);
  // True once the output that came after the last typing ends with `awaited`.
  bool await(const std::string& awaited);
  void type(const std::string& text);
  // Ends the input, waits for the end and returns all that was printed.
  std::string finish();
  // Ends the program at once with SIGKILL.
  void kill();

 private:
  // Reads what the program prints until `done(printed_)` holds or it closes its output.
  // False when that took longer than a test's patience.
  bool readUntil(const std::function<bool(const std::string&)>& done);
  void appendPrinted(const char* data, size_t size);
  // In the child, before the program starts: the limits, the umask and the user of the run.
  void takeTheRunsPlace() const;
  void reap();

  std::string folder_;
  bool ownsFolder_ = true;
  long fileSizeLimit_ = -1;
  long memoryLimit_ = -1;
  std::string programFolder_;  // a copy of the program that another user may run, if any
  std::string programCopy_;
  int uid_ = -1;
  int gid_ = -1;
  std::vector<int> groups_;
  int umask_ = -1;
  std::string locale_;
  std::string winePrefix_;
  std::string preload_;
  std::string program_;
  std::vector<std::string> arguments_;
  std::chrono::seconds patience_{20};
  int exitStatus_ = -1;
  int pid_ = -1;
  int input_ = -1;   // the program's standard input
  int output_ = -1;  // its standard output and error
  std::string printed_;
  std::string rawPrinted_;
  size_t answered_ = 0;  // how much had been printed when the last answer was typed
};

// The program that the end-to-end tests run, and whether it is a Windows program.
const char* programUnderTest();
bool windowsProgram();
// `path` as the program under test spells it: a Windows program sees the Linux folders through
// Wine's drive Z:.
std::string spelled(const std::string& path);
// `text` with the line ends of the program under test: LF, or CR LF for a Windows program.
std::string withPlatformLineEnds(const std::string& text);
// `text` with each CR LF (a Windows program's line end) as LF.
std::string lineEndsFolded(std::string text);

// Under valgrind (COURSES_VALGRIND set in the environment), each run of the program is checked
// by memcheck: an error or a leak makes the exit status non-zero, which run() reports.
bool underValgrind();

// Makes `folder` the working directory, one name at a time where it is deeper than the
// system's longest path: true when it is.
bool enterFolder(const std::string& folder);

// A folder below `base`'s, as a path relative to it, where the list's path as the Windows
// program reaches it (\\?\Z:\...\vemo2.txt) is `length` characters long.
std::string folderForPathLength(const ProgramRun& base, size_t length);

// The menu's prompt, and a step that answers it with `choice`.
extern const char kChoicePrompt[];
Step choose(const std::string& choice);
// The closing pause, and the step that answers it.
extern const char kPausePrompt[];
Step pressEnter();

#endif  // COURSES_TESTS_PROGRAM_RUN_H_
