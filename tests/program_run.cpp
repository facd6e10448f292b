#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

const char kChoicePrompt[] = "請選擇功能 : ";
const char kPausePrompt[] = "Press <enter> to continue ...\n";

Step choose(const std::string& choice) { return {kChoicePrompt, choice + "\n", nullptr}; }
Step pressEnter() { return {kPausePrompt, "\n", nullptr}; }

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads what the child prints into `output` until `done(output)` holds or the child closes its
// output. False when that took longer than kPatience.
bool readUntil(int fd, std::string& output, const std::function<bool(const std::string&)>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done(output)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return done(output) || got == 0;
    output.append(chunk, static_cast<size_t>(got));
  }
  return true;
}

}  // namespace

ProgramRun::ProgramRun() {
  std::string pattern = (std::filesystem::temp_directory_path() / "courses-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  folder_ = pattern;
}

ProgramRun::~ProgramRun() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void ProgramRun::writeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  ASSERT_TRUE(out) << "cannot write " << path(name);
}

std::string ProgramRun::readFile(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ProgramRun::listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ProgramRun::run(const std::vector<Step>& steps) {
  int input[2];
  int output[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0) {
    ADD_FAILURE() << "cannot make pipes";
    return std::string();
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ::close(input[0]);
    ::close(input[1]);
    ::close(output[0]);
    ::close(output[1]);
    if (fileSizeLimit_ >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of killing
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit_), static_cast<rlim_t>(fileSizeLimit_)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (::chdir(folder_.c_str()) == 0) ::execl(COURSES_BINARY, "courses", nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  ::signal(SIGPIPE, SIG_IGN);  // a program that ended early must not kill the test

  std::string printed;
  size_t answered = 0;  // how much had been printed when the last answer was typed
  for (const Step& step : steps) {
    // Only output that came after the last answer can be the prompt for the next one.
    const auto prompted = [&](const std::string& so_far) {
      return so_far.size() > answered && endsWith(so_far, step.awaited);
    };
    if (!readUntil(output[0], printed, prompted) || !prompted(printed)) {
      ADD_FAILURE() << "the prompt before typing \"" << step.typed << "\" never came; output:\n"
                    << printed;
      ::kill(child, SIGKILL);
      break;
    }
    if (step.first) step.first();
    answered = printed.size();
    if (::write(input[1], step.typed.data(), step.typed.size()) < 0) break;
  }
  ::close(input[1]);
  if (!readUntil(output[0], printed, [](const std::string&) { return false; })) {
    ADD_FAILURE() << "the program did not end; output:\n" << printed;
    ::kill(child, SIGKILL);
  }
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return printed;
}
