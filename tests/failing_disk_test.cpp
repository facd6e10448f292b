// A list on a failing disk, or a share that goes away, whose file reads only in part: a read
// that fails is never taken for the file's end, so that no list cut short is shown, edited or
// saved onto. The failing reads come from a library loaded into the program (POSIX).
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "test_support.h"

namespace {

const std::string kCannotOpen = "Cannot open vemo2.txt!!\n";

// Makes reads of vemo2.txt fail from byte `after` on, while the file holds more, in the runs
// of `run`; undone when this goes.
class FailingReads {
 public:
  FailingReads(ProgramRun& run, size_t after) : run_(run) {
    ::setenv("COURSES_FAILING_READ_NAME", "vemo2.txt", 1);
    ::setenv("COURSES_FAILING_READ_AFTER", std::to_string(after).c_str(), 1);
    run_.usePreload(COURSES_FAILING_READ);
  }
  ~FailingReads() {
    run_.usePreload("");
    ::unsetenv("COURSES_FAILING_READ_NAME");
    ::unsetenv("COURSES_FAILING_READ_AFTER");
  }

 private:
  ProgramRun& run_;
};

#ifdef COURSES_FAILING_READ
bool skipped() { return windowsProgram(); }
#else
#define COURSES_FAILING_READ ""
bool skipped() { return true; }
#endif

// The list reads to two bytes short of its end, inside its last name: what came before would
// load as a list with that name cut.
TEST(FailingDisk, AListThatFailsToReadIsNeitherShownNorEdited) {
  if (skipped()) GTEST_SKIP() << "the failing reads are a POSIX library";
  const std::string list = sampleUniversity();
  ProgramRun run;
  run.writeFile("vemo2.txt", list);
  ::setenv("VISUAL", "true", 1);
  const FailingReads failing(run, list.size() - 2);
  const struct {
    const char* name;
    std::vector<std::string> options;
  } cases[] = {
      {"--check", {"--check"}},
      {"--export courses", {"--export", "courses"}},
      {"--export html", {"--export", "html"}},
      {"--find", {"--find", "王"}},
      {"--edit", {"--edit"}},
  };
  for (const auto& c : cases) {
    const Ran ran = run.runWithOptions(c.options);
    EXPECT_EQ(ran.status, 1) << c.name;
    EXPECT_EQ(ran.out, "") << c.name;
    EXPECT_EQ(ran.err.substr(0, kCannotOpen.size()), kCannotOpen) << c.name << ": " << ran.err;
  }
  ::unsetenv("VISUAL");
  EXPECT_EQ(run.run({pressEnter()}), kCannotOpen + kPausePrompt);
  EXPECT_EQ(run.readFile("vemo2.txt"), list);
}

// Another copy saved a longer list while this one ran; reading that list fails where the first
// one ended. The save reads it to add this run's teacher: it saves nothing.
TEST(FailingDisk, AChangedListThatFailsToReadIsNotSavedOnto) {
  if (skipped()) GTEST_SKIP() << "the failing reads are a POSIX library";
  const std::string list = sampleUniversity();
  const std::string other = savedAfter(list, "8\n數學系\n他人\n");
  ProgramRun run;
  run.writeFile("vemo2.txt", list);
  const FailingReads failing(run, list.size());
  run.start();
  ASSERT_TRUE(run.play({{kChoicePrompt, "8\n物理學系\n新老師\n", nullptr}}));
  ASSERT_TRUE(run.await(kChoicePrompt));
  run.writeFile("vemo2.txt", other);
  run.type("1\n");
  // The save fails, and the menu comes again.
  ASSERT_TRUE(run.await(kChoicePrompt));
  const std::string printed = run.finish();
  const std::string saidAfterSave = kCannotOpen + kMenu;
  EXPECT_NE(printed.find(saidAfterSave), std::string::npos) << printed;
  EXPECT_EQ(run.readFile("vemo2.txt"), other);
}

}  // namespace
