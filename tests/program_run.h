// ProgramRun runs the built program in a fresh temporary folder, types a script of answers,
// each only once the output has reached the prompt it answers, and collects every byte the
// program prints. A prompt that never appears (a missing flush, say) fails the test after a
// few seconds instead of hanging it.
#ifndef COURSES_TESTS_PROGRAM_RUN_H_
#define COURSES_TESTS_PROGRAM_RUN_H_

#include <functional>
#include <string>
#include <vector>

struct Step {
  std::string awaited;          // the new output must end with this before typing
  std::string typed;            // what the user types then
  std::function<void()> first;  // done once the prompt is there, before typing; may be empty
};

class ProgramRun {
 public:
  ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun();  // removes the folder

  // A path inside the folder.
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  void writeFile(const std::string& name, const std::string& bytes) const;
  std::string readFile(const std::string& name) const;
  // The names in the folder, sorted.
  std::vector<std::string> listing() const;

  // Limits the size of any file the program writes, so that a save meets a full disk.
  void limitFileSize(long bytes) { fileSizeLimit_ = bytes; }

  // Runs the program through `steps`, then ends its input and waits for it to end. Returns all
  // it printed; exitStatus() tells how it ended.
  std::string run(const std::vector<Step>& steps);
  int exitStatus() const { return exitStatus_; }

 private:
  std::string folder_;
  long fileSizeLimit_ = -1;
  int exitStatus_ = -1;
};

// The menu's prompt, and a step that answers it with `choice`.
extern const char kChoicePrompt[];
Step choose(const std::string& choice);
// The closing pause, and the step that answers it.
extern const char kPausePrompt[];
Step pressEnter();

#endif  // COURSES_TESTS_PROGRAM_RUN_H_
